/*
 * Exercises the trigger-type reader and the key, shoot and reload transit tasks against a real
 * state machine. The reader test keeps one reader while the source, the table and the bound member
 * change under it. The task tests share a fixture that builds a machine of looping states and
 * hands its player, wrapped as a variable, to freshly made tasks. Such a test forces a starting
 * state, runs a task's Do and reads the requested target from nextState, which stays set until the
 * machine is updated or the test clears it.
 */
#include "units/combat_tasks_transit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actionplayer/player.h"
#include "actionplayer/state_data.h"
#include "actionplayer/state_machine.h"
#include "actionplayer/state_machine_data.h"
#include "core/logic_time.h"
#include "units/support/combat_scene.h"
#include "variables/numeric_mod_table.h"

namespace {

using combattest::CombatScene;
using combattest::Const;
using combattest::MakeCell;
using namespace ActionPlayer;

// A table with two trigger-type members, at another place in the object in the second class, and
// accessors that read them as generated accessors of plain fields do.
class TriggerTable : public IVariableTable {
public:
    std::string name() const override { return "triggers"; }
    NumericModTable* modTable() override { return nullptr; }
    KeyTriggerType first = KeyTriggerType::Pressed;
    KeyTriggerType second = KeyTriggerType::Pressed;
};
// Takes up room as the first base, so that in ShiftedTriggerTable the trigger members lie further
// from the start of the complete object than in a plain TriggerTable. An offset measured from that
// start in one class does not fit the other.
struct Ahead {
    virtual ~Ahead() = default;
    double pad[5] = {};
};
class ShiftedTriggerTable : public Ahead, public TriggerTable {};

// The member pointer is a template argument, so binding to first or to second gives two distinct
// accessor classes, while both report the same variable name and table type.
template <KeyTriggerType TriggerTable::*Member>
class TriggerField final : public Variable<KeyTriggerType> {
public:
    TriggerField() { UseFieldRecords(true, true, true); }
    KeyTriggerType GetValue(IVariableTable* table) const override { return Of(table)->*Member; }
    void SetValue(IVariableTable* table, KeyTriggerType value) override { Of(table)->*Member = value; }
    KeyTriggerType* FieldAddress(IVariableTable* table) const override { return &(Of(table)->*Member); }
    std::string variableName() const override { return "trigger"; }
    std::type_index variableTableType() const override { return typeid(TriggerTable); }

private:
    // The cast finds the TriggerTable part wherever it lies in the object. The table passed in
    // must have that base, because the result is used without a null check.
    static TriggerTable* Of(IVariableTable* table) { return dynamic_cast<TriggerTable*>(table); }
};

// One reader serves every step, so anything it remembers about an earlier source, class or member
// has to give way when that changes.
TEST(TriggerTypeReader, ReadsWhatTheSourceGivesOverTablesBindingsAndSources) {
    TriggerTable plain;
    ShiftedTriggerTable shifted;
    auto ref =
        std::make_shared<Struct<KeyTriggerType>::Ref>(std::make_shared<TriggerField<&TriggerTable::first>>());
    ValuePtr<KeyTriggerType> source;
    TriggerTypeReader reader;
    // change runs first, then the reader reads from table and must return expected.
    struct Step {
        const char* what;
        std::function<void()> change;
        IVariableTable* table;
        KeyTriggerType expected;
    };
    // The steps build on each other and must keep their order: "back", for example, changes
    // nothing and expects the DoublePress written two steps earlier, after a read from the shifted
    // table in between.
    const Step steps[] = {
        {"no source", [] {}, &plain, KeyTriggerType::Pressed},
        {"a constant", [&] { source = Const(KeyTriggerType::Down); }, &plain, KeyTriggerType::Down},
        {"a reference",
         [&] {
             // ref is kept outside source so that a later step can rebind it while source still
             // points to the same object.
             source = ref;
             plain.first = KeyTriggerType::Up;
         },
         &plain, KeyTriggerType::Up},
        {"the member changed", [&] { plain.first = KeyTriggerType::DoublePress; }, &plain,
         KeyTriggerType::DoublePress},
        {"another class", [&] { shifted.first = KeyTriggerType::Cancelled; }, &shifted,
         KeyTriggerType::Cancelled},
        {"back", [] {}, &plain, KeyTriggerType::DoublePress},
        {"rebound to another member",
         [&] {
             // Only the variable inside the reference changes here. plain.first still holds
             // DoublePress, so a reader that stayed on the old member would return that instead of
             // Dragged.
             ref->set_baseVariable(std::make_shared<TriggerField<&TriggerTable::second>>());
             plain.second = KeyTriggerType::Dragged;
         },
         &plain, KeyTriggerType::Dragged},
        {"a constant again", [&] { source = Const(KeyTriggerType::Unpressed); }, &plain,
         KeyTriggerType::Unpressed},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(reader.Read(source, step.table), step.expected);
    }
}

// Owns a machine with one state for each name the tasks may ask for, together with the player that
// runs it and the variables through which tasks reach the player and the key.
class TransitTaskTest : public CombatScene {
protected:
    void SetUp() override {
        data = std::make_unique<StateMachineData>();
        for (const char* name : {"Idle", "Attack", "Shoot", "Lever", "Reload", "ReloadAndLever"}) {
            auto state = std::make_unique<StateData>();
            state->stateName = name;
            state->frameCount = 30;
            state->frameRate = 30;
            state->nextType = NextType::LoopForever;
            data->AddState(std::move(state));
        }
        // Validation comes after the last AddState, so it sees the full set of states.
        data->ValidateData();
        player = engine::Node::CreateIn(*units.scene, "Machine")->AddComponent<Player>();
        // The player only borrows the data, and it has to be in place before ResetPlayer for the
        // tests to find a state machine with these states.
        player->data = data.get();
        // In manual mode the tests step the machine themselves, as Settle does.
        player->updateMode = PlayMode::Manual;
        player->ResetPlayer();
        playerSource = Const<Player*>(player);
    }
    // The machine's data goes with this fixture, before the scene of the base: the player using it
    // goes first.
    void TearDown() override { engine::Object::DestroyImmediate(&player->node()); }
    StateMachine& machine() { return *player->stateMachine(); }
    // An update of zero length carries out a pending transit without advancing time, after which
    // no request may be left.
    void Settle() {
        machine().Update(0.0f);
        ASSERT_EQ(machine().nextState, nullptr);
    }

    std::unique_ptr<StateMachineData> data;
    Player* player = nullptr;
    ValuePtr<Player*> playerSource;
    KeyStates keys;
    // Holds the address of keys, so tasks see each press made on that member. Reset keys by
    // assigning to it, never by putting another object in its place.
    std::shared_ptr<combattest::Cell<KeyStates*>> keyCell = MakeCell<KeyStates*>(&keys);
};

TEST_F(TransitTaskTest, DownPressTransitsOnceBecauseItIsConsumed) {
    struct Case {
        const char* name;
        KeyTriggerType trigger;
    };
    // Both triggers take the same path: the first Do must transit and use up the trigger, the
    // second must find nothing left.
    for (const Case& c : {Case{"down", KeyTriggerType::Down}, Case{"up", KeyTriggerType::Up}}) {
        SCOPED_TRACE(c.name);
        keys = KeyStates{};
        machine().ForceTransit("Idle");
        KeyTransitTask task;
        task.key = Class<KeyStates*>::Ref(keyCell);
        task.triggerType = Const(c.trigger);
        task.player = playerSource;
        task.toState = Const(std::string("Attack"));
        auto saved = MakeCell(false);
        task.saveResult = Struct<bool>::Ref(saved);
        keys.PressDown({0.0f, 0.0f});
        // A release needs the press before it, so the up case records both.
        if (c.trigger == KeyTriggerType::Up) keys.PressUp({0.0f, 0.0f});
        task.Do(nullptr, 0.0f);
        EXPECT_EQ(machine().nextState, machine().GetState("Attack"));
        EXPECT_TRUE(saved->value);
        EXPECT_FALSE(c.trigger == KeyTriggerType::Down ? keys.downValid : keys.upValid);
        // Attack is entered and the request cleared, then the machine goes back to Idle. The
        // second Do thus starts from the same state as the first, and the used-up trigger is the
        // only difference that matters.
        Settle();
        machine().ForceTransit("Idle");
        Tick(3);  // 0.1 s later, inside the 0.3 s window
        task.Do(nullptr, 0.0f);
        EXPECT_EQ(machine().nextState, nullptr) << "the trigger was consumed";
    }
}

// A single press serves both calls: the refused transit to the current state leaves it usable, so
// setting transitToSelf is enough for the second Do to succeed.
TEST_F(TransitTaskTest, TargetIsTheCurrentStateOnlyWithTransitToSelf) {
    KeyTransitTask task;
    task.key = Class<KeyStates*>::Ref(keyCell);
    task.player = playerSource;
    task.toState = Const(std::string("Idle"));
    machine().ForceTransit("Idle");
    keys.PressDown({0.0f, 0.0f});
    task.Do(nullptr, 0.0f);
    EXPECT_EQ(machine().nextState, nullptr);
    task.transitToSelf = true;
    task.Do(nullptr, 0.0f);
    EXPECT_EQ(machine().nextState, machine().GetState("Idle"));
}

TEST_F(TransitTaskTest, ShootNeedsBulletsAndGoesToTheLeverWhenAsked) {
    struct Case {
        const char* name;
        std::int32_t bullets;
        bool lever;
        const char* from;
        const char* expected;  // nullptr: no transit
    };
    // Three bullets lead to Shoot, or to Lever when the lever is needed, and zero bullets lead
    // nowhere. The last two rows start in the very state they would go to and are refused.
    const Case cases[] = {{"shoots", 3, false, "Idle", "Shoot"},
                          {"levers", 3, true, "Idle", "Lever"},
                          {"empty", 0, false, "Idle", nullptr},
                          {"already shooting", 3, false, "Shoot", nullptr},
                          {"already levering", 3, true, "Lever", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine().ForceTransit(c.from);
        // The lever state's name is left unset, so the "Lever" target comes from the task's own
        // default.
        ShootTransitTask task;
        task.key = Class<KeyStates*>::Ref(keyCell);
        task.player = playerSource;
        task.shootState = Const(std::string("Shoot"));
        task.bulletCount = Struct<std::int32_t>::Ref(MakeCell(c.bullets));
        task.needLever = Struct<bool>::Ref(MakeCell(c.lever));
        keys.PressDown({0.0f, 0.0f});
        task.Do(nullptr, 0.0f);
        if (c.expected == nullptr)
            EXPECT_EQ(machine().nextState, nullptr);
        else
            EXPECT_EQ(machine().nextState, machine().GetState(c.expected));
        EXPECT_TRUE(keys.downValid) << "the shoot transit does not consume the key";
        // The loop never updates the machine, so the request is cleared by hand; otherwise it
        // could be taken for the result of the next row.
        machine().nextState = nullptr;
    }
}

TEST_F(TransitTaskTest, UnknownStateNamesAreReported) {
    ShootTransitTask shoot;
    shoot.key = Class<KeyStates*>::Ref(keyCell);
    shoot.player = playerSource;
    shoot.shootState = Const(std::string("Missing"));
    // With a bullet loaded and no lever needed, the task gets as far as looking up the shoot
    // state.
    shoot.bulletCount = Struct<std::int32_t>::Ref(MakeCell<std::int32_t>(1));
    shoot.needLever = Struct<bool>::Ref(MakeCell(false));
    keys.PressDown({0.0f, 0.0f});
    // Catching the exception by hand lets the test compare the whole message. The line after Do is
    // reached only if nothing was thrown.
    try {
        shoot.Do(nullptr, 0.0f);
        ADD_FAILURE() << "no error";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Shoot State Missing is invalid");
    }

    ReloadTask reload;
    reload.player = playerSource;
    reload.reloadAndLeverState = Const(std::string("Nowhere"));
    reload.bulletCount = Struct<std::int32_t>::Ref(MakeCell<std::int32_t>(0));
    reload.bulletMaxCount = Struct<std::int32_t>::Ref(MakeCell<std::int32_t>(6));
    // Needing the lever makes the task look up reloadAndLeverState, and the message names that
    // role as well as the missing state.
    reload.needLever = Struct<bool>::Ref(MakeCell(true));
    try {
        reload.Do(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "ReloadAndLever State Nowhere is invalid");
    }
}

TEST_F(TransitTaskTest, ReloadOnlyWithRoomInTheMagazine) {
    struct Case {
        const char* name;
        std::int32_t bullets;
        const char* from;
        bool transits;
    };
    // With a maximum of 6, a count of 6 leaves no room and 5 leaves room for one. The last row has
    // room for six but is refused because the machine is already in Reload.
    const Case cases[] = {
        {"full", 6, "Idle", false}, {"room", 5, "Idle", true}, {"reloading", 0, "Reload", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine().ForceTransit(c.from);
        ReloadTask task;
        task.player = playerSource;
        task.bulletCount = Struct<std::int32_t>::Ref(MakeCell(c.bullets));
        task.bulletMaxCount = Struct<std::int32_t>::Ref(MakeCell<std::int32_t>(6));
        task.needLever = Struct<bool>::Ref(MakeCell(false));
        task.Do(nullptr);
        EXPECT_EQ(machine().nextState, c.transits ? machine().GetState("Reload") : nullptr);
        machine().nextState = nullptr;
    }
}

}  // namespace
