// The two tweak actions: at validation they turn their frame ranges into speed requests.
#pragma once

#include <memory>
#include <string>

#include "actionplayer/base_action.h"
#include "actionplayer/base_action_data.h"

namespace ActionPlayer {

class TweakSpeedActionData;
class TweakDurationActionData;

class TweakSpeedAction : public BaseAction {
public:
    const BaseActionData* actionData() const override;
    const TweakSpeedActionData* data = nullptr;
};

class TweakDurationAction : public BaseAction {
public:
    const BaseActionData* actionData() const override;
    const TweakDurationActionData* data = nullptr;
};

/// Plays its range at `speed` (open-ended with `endless`).
class TweakSpeedActionData : public BaseActionData {
public:
    static constexpr const char* kMenuPath = "StateMachine/Tweak Speed";

    TweakSpeedActionData();

    bool endless = false;
    FloatSourcePtr speed;

    const char* typeName() const override { return "ActionPlayer.TweakSpeedActionData"; }
    std::unique_ptr<BaseAction> CreateInstance() override;
    bool isInstant() const override { return false; }
    bool isEndless() const override { return endless; }
    std::string displayInfo() const override;
    void ValidateData() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// Plays its range at the speed that makes it last `tweakDuration` seconds of machine time.
class TweakDurationActionData : public BaseActionData {
public:
    static constexpr const char* kMenuPath = "StateMachine/Tweak Duration";

    TweakDurationActionData();

    FloatSourcePtr tweakDuration;

    const char* typeName() const override { return "ActionPlayer.TweakDurationActionData"; }
    std::unique_ptr<BaseAction> CreateInstance() override;
    bool isInstant() const override { return false; }
    std::string displayInfo() const override;
    void ValidateData() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace ActionPlayer
