// The action that listens to some of its unit's colliders while it runs, and runs an authored
// durational task for every unit that enters, stays in or leaves their contact or sensor area.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "actionplayer/base_action.h"
#include "actionplayer/tasks/task.h"
#include "core/delegate.h"
#include "engine/ref.h"
#include "physics/combat/collider_listener.h"

#include "units/logic_unit.h"
class ListenColliderActionData;

class ListenColliderAction : public ActionPlayer::BaseActionOf<LogicUnit> {
public:
    ListenColliderAction();
    ~ListenColliderAction() override;

    ListenColliderActionData* data = nullptr;
    std::shared_ptr<ListenColliderInstance> m_listener;
    ActionPlayer::DurationalTaskPtr m_durationalTask;
    ListenColliderInstance::Handler m_onTargetEnter, m_onTargetExit;

    /// The target of the task call in progress (as a unit; none for an obstacle). Kept afterwards.
    static inline engine::Ref<LogicUnit> currentTarget;

    const ActionPlayer::BaseActionData* actionData() const override;
    void Init() override;
    void Enter() override;
    void Exit() override;
    void Update() override;

private:
    void OnTargetEnter(engine::Component* target);
    void OnTargetExit(engine::Component* target);
    void StopListening();
};

class ListenColliderActionData : public ActionPlayer::BaseActionData {
public:
    bool endless = false;
    bool update = false;
    std::optional<ColliderListener> listenerCollider{std::in_place};
    /// Shown in the caption only.
    Class<variables::List<variables::object>>::Ref saveResult;
    /// The per-contact Do runs on logic frames that are multiples of this (every update when <= 0).
    ValuePtr<std::int32_t> updateInterval;
    ActionPlayer::DurationalTaskPtr task;

    ListenColliderActionData();
    const char* typeName() const override { return "ListenColliderActionData"; }
    std::unique_ptr<ActionPlayer::BaseAction> CreateInstance() override;
    bool isInstant() const override { return false; }
    bool needUpdate() const override { return update; }
    bool isEndless() const override { return endless; }
    std::string displayInfo() const override;
    void VisitFields(engine::FieldVisitor& v) override;
};
