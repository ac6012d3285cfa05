// The battle's event and task variables as authored data names them ("Building_ReceiveDamage.sender",
// "SpawnUnitTask.spawnUnit"): each resolves to a generated accessor of its value type; an event's
// members read the message being sent, only inside its handlers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_event_dispatcher.h"
#include "engine/exception.h"
#include "engine/node.h"
#include "modes/player_score_manager.h"
#include "units/actor.h"
#include "units/actor_events.h"
#include "units/building.h"
#include "units/building_events.h"
#include "units/combat_tasks_spawn.h"
#include "units/injury_task.h"
#include "units/unit_events.h"
#include "variables/variable.h"
#include "variables/variable_catalog.h"
#include "variables/variable_index.h"

namespace {

// Resolves in two steps, from path to accessor class name and from that name to a new accessor. An
// unknown path gives null, which callers must check.
std::shared_ptr<Variable<>> Accessor(const std::string& path) {
    const std::string className = VariableTypeInfo::GetVariableType(path);
    if (className.empty()) return nullptr;
    return VariableCatalog::Instance().Create(className);
}

// Gives null both when the path is unknown and when the accessor holds another value type.
template <class T>
std::shared_ptr<Variable<T>> Typed(const std::string& path) {
    return std::dynamic_pointer_cast<Variable<T>>(Accessor(path));
}

// Pairs a path with an instance of Is, so that rows with different value types fit in one plain
// array.
struct PathCase {
    const char* path;
    bool (*hasType)(const std::shared_ptr<Variable<>>&);
};

// Variable<Actor*> and Variable<LogicUnit*> are unrelated types even though an Actor is a
// LogicUnit, so a match means exactly the type T.
template <class T>
bool Is(const std::shared_ptr<Variable<>>& v) {
    return std::dynamic_pointer_cast<Variable<T>>(v) != nullptr;
}

TEST(EventVariables, EveryEventAndTaskPathHasAnAccessorOfItsType) {
    // The same member name can have different types: sender is a LogicUnit* in Actor_ReceiveDamage
    // but an Actor* in Building_ReceiveDamage.
    const PathCase cases[] = {
        {"Actor_ApplyDamage.damageDelt", Is<std::int32_t>},
        {"Actor_ReceiveDamage.sender", Is<LogicUnit*>},
        {"Actor_ReceiveDamage.kill", Is<bool>},
        {"Actor_ReceiveHeal.healReceive", Is<std::int32_t>},
        {"Building_ReceiveDamage.sender", Is<Actor*>},
        {"Building_ReceiveDamage.damageReceiveScale", Is<float>},
        {"PlayerScore_Kill.killer", Is<Actor*>},
        {"PlayerScore_Kill.helper", Is<variables::List<Actor*>>},
        {"PlayerScore_Kill.killStreak", Is<std::int32_t>},
        {"BaseUnitCollisionEnter.hitPoint", Is<engine::Vector3>},
        {"Unit_CollisionActorEnter.actor", Is<Actor*>},
        {"Unit_CollisionBulletEnter.bullet", Is<LogicUnit*>},
        {"Unit_CollisionBuildingExit.building", Is<Building*>},
        {"SpawnUnitTask.spawnUnit", Is<LogicUnit*>},
        {"InjuryTask.lastInjuryResult", Is<bool>},
    };
    for (const PathCase& c : cases) {
        const auto accessor = Accessor(c.path);
        // A missing accessor ends the test here, which keeps that failure apart from one of the
        // wrong type.
        ASSERT_NE(accessor, nullptr) << c.path << " has no accessor";
        EXPECT_TRUE(c.hasType(accessor)) << c.path << " has an accessor of another type";
    }
}

// Reads the accessors from within handlers and collects the results as strings, then reads once
// more after the sends, when there is no message to read from.
TEST(EventVariables, AnEventsMembersReadTheMessageOnlyInsideItsHandler) {
    engine::Node* node = engine::Node::Create("Sender");
    auto* sender = node->AddComponent<Actor>();
    const auto damage = Typed<std::int32_t>("Building_ReceiveDamage.damageReceive");
    const auto from = Typed<Actor*>("Building_ReceiveDamage.sender");
    const auto helpers = Typed<variables::List<Actor*>>("PlayerScore_Kill.helper");
    ASSERT_TRUE(damage && from && helpers);

    GameEventDispatcher dispatcher;
    std::vector<std::string> seen;
    auto onDamage = GameEventHandler::From(&seen, [&] {
        // The accessor gets no table, since the value comes from the message being sent.
        seen.push_back(std::to_string(damage->GetValue(nullptr)));
        seen.push_back(from->GetValue(nullptr) == sender ? "sender" : "other");
    });
    auto onKill = GameEventHandler::From(&dispatcher, [&] {
        const variables::List<Actor*> list = helpers->GetValue(nullptr);
        // The list is a shared pointer and may be null, so that is tested before its size and its
        // first element.
        seen.push_back(list != nullptr && list->size() == 1 && (*list)[0] == sender ? "helper" : "no helper");
    });
    dispatcher.AddEventHandler<Building_ReceiveDamage>(onDamage);
    dispatcher.AddEventHandler<PlayerScore_Kill>(onKill);
    auto* hit = GameEvent::Create<Building_ReceiveDamage>();
    hit->damageReceive = 75;
    hit->sender = sender;
    // Handlers run inside SendMessage, so seen is filled by the time both sends have returned: 75
    // and the sender from the hit, then the helper from the kill.
    dispatcher.SendMessage(hit);
    auto* kill = GameEvent::Create<PlayerScore_Kill>();
    kill->helper = std::make_shared<std::vector<Actor*>>(std::vector<Actor*>{sender});
    dispatcher.SendMessage(kill);
    EXPECT_EQ(seen, (std::vector<std::string>{"75", "sender", "helper"}));
    EXPECT_THROW(damage->GetValue(nullptr), engine::NullReferenceException) << "no message outside a send";
    // The handlers capture locals of this test by reference, so they are taken off before those
    // locals go.
    dispatcher.RemoveEventHandler<Building_ReceiveDamage>(onDamage);
    dispatcher.RemoveEventHandler<PlayerScore_Kill>(onKill);
    engine::Object::DestroyImmediate(node);
}

// These variables are backed by static members of the task classes, so neither a message nor a
// table is needed to read them.
TEST(EventVariables, TheTasksStaticsReadTheTasksCurrentValues) {
    engine::Node* node = engine::Node::Create("Spawned");
    LogicUnit* unit = node->AddComponent<Actor>();
    const auto spawned = Typed<LogicUnit*>("SpawnUnitTask.spawnUnit");
    const auto injured = Typed<bool>("InjuryTask.lastInjuryResult");
    ASSERT_TRUE(spawned && injured);
    SpawnUnitTask::spawnUnit = unit;
    InjuryTask::lastInjuryResult = true;
    EXPECT_EQ(spawned->GetValue(nullptr), unit);
    EXPECT_TRUE(injured->GetValue(nullptr));
    // The second round shows that the accessors read the current value at each call. It also
    // clears the statics, which other tests share, before the unit they point to is destroyed.
    SpawnUnitTask::spawnUnit = nullptr;
    InjuryTask::lastInjuryResult = false;
    EXPECT_EQ(spawned->GetValue(nullptr), nullptr);
    EXPECT_FALSE(injured->GetValue(nullptr));
    engine::Object::DestroyImmediate(node);
}

}  // namespace
