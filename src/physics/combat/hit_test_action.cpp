/*
 * Runs a hit test for an action and hands its hits to the authored tasks. On update the action
 * queues itself with the InteractionManager; a HitTestRequest carries copies of the action's
 * references, so Run works without the action. Run performs the test, publishes the hits in static
 * fields, runs the list task, the per-target task and the any-hit task in that order, then copies
 * the hits into a variable. Because those fields and the hit list are shared, one request must
 * finish before another runs.
 */
#include "physics/combat/hit_test_action.h"

#include "actionplayer/state_machine.h"
#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/exception.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/type_registry.h"
#include "physics/combat/combat_masks.h"
#include "physics/gp_body.h"
#include "units/interaction_manager.h"
#include "units/logic_unit.h"

namespace {

// A hit test runs its tasks while the shared lists hold its hits; a second one would refill them.
bool s_processing = false;

}  // namespace

const ActionPlayer::BaseActionData* HitTestAction::actionData() const {
    return data;
}

void HitTestAction::Init() {
    if (data == nullptr) return;
    m_listTask = ActionPlayer::TakeTask(data->listTask);
    m_task = ActionPlayer::TakeTask(data->task);
    m_hitAnyTask = ActionPlayer::TakeTask(data->hitAnyTask);
}

void HitTestAction::Enter() {
    // Set before the base Enter, so a request made from inside it already carries this entry's
    // start frame.
    m_hitStartFrame = LogicTime::logicFrame();
    BaseUpdatableActionOf<LogicUnit>::Enter();
}

void HitTestAction::UpdateInternal() {
    InteractionManager* manager = InteractionManager::instance();
    if (manager == nullptr)
        throw engine::NullReferenceException("hit test " + fullPathName() + " needs an InteractionManager");
    manager->AddHitTestRequest(this);
}

HitTestRequest HitTestAction::MakeRequest() {
    HitTestRequest request;
    request.data = data;
    request.owner = userData();
    request.table = variableTable();
    // The table itself is a plain pointer; this handle lets Run notice that its component has been
    // destroyed. A table that is not a component leaves the handle empty, and Run then skips the
    // test.
    request.tableObject = dynamic_cast<engine::Component*>(request.table);
    request.hitStartFrame = m_hitStartFrame;
    request.listTask = m_listTask;
    request.task = m_task;
    request.hitAnyTask = m_hitAnyTask;
    request.name = fullPathName();
    return request;
}

void HitTestAction::DoHitTest() {
    // Tests at once, without going through the manager.
    MakeRequest().Run();
}

void HitTestAction::OnDrawGizmos() {
    if (data == nullptr || !data->hitTest) return;
    ActionPlayer::StateMachine* machine = stateMachine();
    const LogicTransform* pose = machine != nullptr ? machine->logicTransform() : nullptr;
    if (pose == nullptr) return;
    data->hitTest->DrawGizmos(pose->position(), pose->plainRotation(), variableTable());
}

void HitTestRequest::Run() {
    HitTestActionData* settings = data.get();
    if (settings == nullptr || !settings->hitTest) return;
    LogicUnit* unit = owner.get();
    GPBody* body = unit != nullptr ? unit->GPBody.get() : nullptr;
    // The owner or the table may have gone since the request was made; either case skips the test
    // with a warning.
    if (body == nullptr || (table != nullptr && !tableObject)) {
        engine::Debug::LogWarning("Hit Test " + name + " skipped: its owner unit or its body is gone");
        return;
    }
    // Thrown before Done exists, so the refused request does not clear the lists the outer one is
    // still using.
    if (s_processing)
        throw engine::InvalidOperationException("Hit Test " + name +
                                                " started inside another hit test's task");
    s_processing = true;
    struct Done {
        // Runs on a normal end and on an exception from a task or value source, so neither the
        // flag nor old hits remain.
        ~Done() {
            s_processing = false;
            HitTest::hitResult->clear();
            HitTestAction::hitResult = nullptr;
            HitTestAction::hitTarget = nullptr;
        }
    } done;

    // The value -1 has every bit set and lets all teams through; otherwise the owner's byte is
    // removed, while neutral units stay hittable for teams 1 and 2.
    const std::int32_t teamMask = settings->hitFriendly ? -1 : combat_masks::HostileTeamMask(unit->team());
    HitTest& test = *settings->hitTest;
    const variables::List<variables::object>& hits =
        test.Test(unit, teamMask, body->position(), body->rotation(), table, hitStartFrame);
    HitTestAction::hitResult = hits;
    // Runs first on the shared list itself, so entries it adds or removes count for the later
    // tasks and the saved result.
    if (listTask) listTask->Do(table);
    if (task) {
        // The targets as handles, taken before the first call: a task may destroy a unit at once or
        // change the list it is handed, and neither may leave the walk on a freed unit.
        static std::vector<engine::Ref<LogicUnit>> targets;
        targets.clear();
        for (const variables::object& hit : *hits) {
            // Starts as null, so an entry that yields no unit gives an empty handle and no call
            // below.
            LogicUnit* target = nullptr;
            variables::Unbox(hit, target);
            targets.emplace_back(target);
        }
        for (const engine::Ref<LogicUnit>& target : targets) {
            HitTestAction::hitTarget = target;
            // Tested just before each call, since an earlier call may have destroyed this unit.
            if (target) task->Do(table);
        }
        HitTestAction::hitTarget = nullptr;
    }
    // Looks at the list as the earlier tasks left it, which may differ from what the test found.
    if (hitAnyTask && !hits->empty()) hitAnyTask->Do(table);
    if (VariableRefExtension::NotNullOrEmpty(&settings->saveResult)) {
        variables::List<variables::object> saved = settings->saveResult.GetValue(table);
        // A variable left holding the shared list (which is emptied below) gets a list of its own.
        if (saved && saved != hits) {
            // Refilled in place, so other holders of this list see the new hits. An empty result
            // still clears the hits of the previous run.
            saved->clear();
        } else {
            saved = std::make_shared<std::vector<variables::object>>();
            settings->saveResult.SetValue(table, saved);
        }
        saved->insert(saved->end(), hits->begin(), hits->end());
    }
}

std::unique_ptr<ActionPlayer::BaseAction> HitTestActionData::CreateInstance() {
    auto action = ActionPlayer::BaseAction::Pop<HitTestAction>();
    // The new action points at these settings; Init later takes its tasks from them.
    action->data = this;
    return action;
}

std::string HitTestActionData::displayInfo() const {
    return engine::Format("Hit Test >> {0}", saveResult.ToString());
}

void HitTestActionData::VisitFields(engine::FieldVisitor& v) {
    BaseUpdatableActionData::VisitFields(v);
    // The test may be absent from the data; Run and OnDrawGizmos then do nothing.
    expressions::OptionalField(v, "hitTest", hitTest);
    v.Field("saveResult", saveResult);
    v.Field("hitFriendly", hitFriendly);
    v.Field("listTask", listTask);
    v.Field("task", task);
    v.Field("hitAnyTask", hitAnyTask);
}
