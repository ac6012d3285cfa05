// The action that runs a hit test from its owner unit's body and hands the hits to authored tasks.
// The action only queues a request with the interaction manager, which runs every queued test at
// the start of its logic late update, so each test sees the positions after the tick's physics step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "actionplayer/base_action.h"
#include "actionplayer/tasks/task.h"
#include "engine/ref.h"
#include "physics/combat/hit_test.h"
#include "variables/value_sources.h"

#include "units/logic_unit.h"
class HitTestActionData;

/// Everything one queued hit test needs, taken when it is queued: the owner and the table by
/// liveness-checked handles, the data, the start frame and the tasks.
struct HitTestRequest {
    engine::Ref<HitTestActionData> data;
    engine::Ref<LogicUnit> owner;
    IVariableTable* table = nullptr;
    engine::Ref<engine::Component> tableObject;
    std::int32_t hitStartFrame = 0;
    ActionPlayer::InstantTaskPtr listTask, task, hitAnyTask;
    std::string name;

    /// The test and its tasks (see HitTestAction::DoHitTest). Skipped with a warning when the owner
    /// or the table is gone, or the owner has no body to place the shapes.
    void Run();
};

class HitTestAction : public ActionPlayer::BaseUpdatableActionOf<LogicUnit> {
public:
    HitTestActionData* data = nullptr;
    /// The logic frame of the last entry.
    std::int32_t m_hitStartFrame = 0;
    ActionPlayer::InstantTaskPtr m_listTask, m_task, m_hitAnyTask;

    /// The hits of the test being processed, set only while its tasks run.
    static inline variables::List<variables::object> hitResult;
    /// The target handed to the per-target task; none otherwise.
    static inline engine::Ref<LogicUnit> hitTarget;

    const ActionPlayer::BaseActionData* actionData() const override;
    /// Takes the data's tasks, or per-action copies of those that need one.
    void Init() override;
    void Enter() override;
    void OnDrawGizmos() override;
    void OnDrawGizmosRunning() override { OnDrawGizmos(); }

    /// Runs the test now and hands the hits to the tasks: the list task once, the per-target task
    /// for each live hit (hitTarget set), the any-hit task once when there are hits, then the copy
    /// into saveResult. Not re-entrant: a task may queue hit tests but not run one.
    void DoHitTest();
    HitTestRequest MakeRequest();

protected:
    /// Queues the hit test with the interaction manager.
    void UpdateInternal() override;
};

class HitTestActionData : public ActionPlayer::BaseUpdatableActionData {
public:
    std::optional<HitTest> hitTest{std::in_place};
    /// Optional list variable that receives a copy of the hits.
    Class<variables::List<variables::object>>::Ref saveResult;
    /// Test every team instead of the hostile teams only.
    bool hitFriendly = false;
    ActionPlayer::InstantTaskPtr listTask, task, hitAnyTask;

    const char* typeName() const override { return "HitTestActionData"; }
    std::unique_ptr<ActionPlayer::BaseAction> CreateInstance() override;
    /// "Hit Test >> {saveResult}".
    std::string displayInfo() const override;
    void VisitFields(engine::FieldVisitor& v) override;
};
