// The effect action: spawns a pooled effect at the unit or one of its model's bones, keeps it
// following that point through an attach follower, seeds it from the state machine, and at exit
// fades it out or removes it at once.
#pragma once

#include <memory>
#include <string>

#include "actionplayer/base_action.h"
#include "actionplayer/base_action_data.h"
#include "engine/vector3.h"
#include "presentation/animator_runtime.h"
#include "presentation/effect_attach.h"
#include "presentation/effect_player.h"

namespace ActionPlayer {

class EffectActionData;

class EffectAction : public BaseAction {
public:
    /// When set, effect actions do nothing (the graphics settings' switch to hide effects).
    static inline bool debug_disable_effect = false;

    const BaseActionData* actionData() const override;
    void Init() override;
    void Enter() override;
    void Exit() override;
    void OnPreview(float normalizedPreviewTime) override;

    /// The speed source times the state's play speed (unless the data ignores it).
    float playSpeed() const;

    EffectActionData* data = nullptr;
    engine::Ref<EffectPlayer> effect;
    engine::Ref<EffectAttach> attach;
    engine::Ref<engine::Node> m_attachTransform;

private:
    void GetEffectInstance();
};

class EffectActionData : public BaseActionData {
public:
    static constexpr const char* kMenuPath = "Engine/Effect";

    enum class ExitAction : int { Nothing = 0, Clear = 1, DettachBone = 2, FadeOut = 3 };
    friend FRAY_ENUM(ExitAction, {ExitAction::Nothing, "Nothing"}, {ExitAction::Clear, "Clear"},
                     {ExitAction::DettachBone, "DettachBone"}, {ExitAction::FadeOut, "FadeOut"});

    EffectActionData();

    ValuePtr<EffectPlayer*> effectPrefab;
    bool needEnd = false;
    bool endless = false;
    FloatSourcePtr playSpeed;
    bool ignoreStateMachineSpeedScale = false;
    Class<AnimatorRuntime*>::Ref animatorRuntime = DefaultAnimatorRuntimeRef();
    bool attach = false;
    std::string attachBone;
    engine::Vector3 attachPosition;
    engine::Vector3 attachEulerAngle;
    ExitAction exitAction = ExitAction::FadeOut;
    ValuePtr<engine::Vector3> setScale;
    bool scaleWithPlayer = true;
    bool setLayer = false;
    int layer = 0;
    Class<EffectPlayer*>::Ref saveEffectObject;
    std::string m_displayInfo;

    const char* typeName() const override { return "ActionPlayer.EffectActionData"; }
    std::unique_ptr<BaseAction> CreateInstance() override;
    bool isInstant() const override { return !needEnd; }
    bool isEndless() const override { return needEnd && endless; }
    bool canPreview() const override { return true; }
    std::string displayInfo() const override { return m_displayInfo; }
    void ValidateData() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace ActionPlayer
