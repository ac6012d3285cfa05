/*
 * Checks how a Player builds, starts, drives, reloads and tears down its state machine. Assembly
 * makes the machine from the data, a later driven update starts it, and the update mode decides
 * which hook passes time on. Many tests call the hooks by hand on a Player without a node, while
 * the later ones put it on engine nodes to cover lookup, activation and destruction. Actions write
 * to a trace log shared by the tests, so tests whose actions run empty it when they finish.
 */
#include "actionplayer/player.h"
#include "actionplayer/registration.h"

#include <functional>

#include <gtest/gtest.h>

#include "actionplayer/support/machine_fixture.h"
#include "core/logic_transform.h"
#include "engine/node.h"
#include "engine/type_registry.h"
#include "variables/variable_table.h"

namespace {

using namespace aptest;

// One frame at the 32 frames per second used here. It is a power of two, so its small multiples
// are exact in float and the times can be compared with EXPECT_EQ.
constexpr float kStep = 1.0f / 32;

// Builds two endless states; "Idle" is added first and is the one a machine starts in. The caller
// owns the data and players only get a pointer, so tests declare the data before the Player to
// have it destroyed afterwards.
std::unique_ptr<StateMachineData> TwoStates() {
    MachineBuilder b;
    StateData& idle = b.AddState({"Idle", 32, 32, NextType::LoopForever});
    StateData& run = b.AddState({"Run", 32, 32, NextType::LoopForever});
    b.Durational(idle, "idle", 0, 32, false);
    b.Durational(run, "run", 0, 32, false);
    return b.Build();
}

// Each mode is driven by its own hook only.
TEST(PlayerModes, OnlyTheMatchingHookDrives) {
    struct Case {
        PlayMode mode;
        int drivenBy;  // 0 frame, 1 fixed step, 2 logic update, -1 none
    };
    const Case cases[] = {{PlayMode::Normal, 0},
                          {PlayMode::FixedUpdate, 1},
                          {PlayMode::LogicUpdate, 2},
                          {PlayMode::Manual, -1}};
    // Runs the start-up hooks in order. All of them are needed because the modes assemble at
    // different points: a LogicUpdate player has no machine until OnLogicStart.
    const auto bringUp = [](Player& player, StateMachineData* data, PlayMode mode) {
        player.data = data;
        player.updateMode = mode;
        player.OnAwake();
        player.OnEnable();
        player.OnLogicStart();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto data = TwoStates();
        Player player;
        bringUp(player, data.get(), c.mode);
        // The hooks pass different deltas of 1, 2 and 3 steps, so the machine time tells which one
        // got through: a LogicUpdate player must show exactly (2 + 1) * kStep.
        player.OnUpdate(kStep, kStep);
        player.OnFixedUpdate(2 * kStep, 1.0f);
        player.OnLogicUpdate(3 * kStep);
        StateMachine* machine = player.stateMachine();
        if (c.drivenBy < 0) {
            EXPECT_EQ(machine, nullptr);  // a manual owner assembles and starts it itself
            continue;
        }
        ASSERT_NE(machine, nullptr);
        ASSERT_TRUE(machine->started());
        EXPECT_EQ(machine->stateMachineTime(), (c.drivenBy + 1) * kStep);
        EXPECT_EQ(machine->currentState->stateName(), "Idle");

        // The same through the engine's step hooks: the two others leave the machine alone.
        Player hooked;
        bringUp(hooked, data.get(), c.mode);
        // The order matches drivenBy, which indexes this array. Manual players have left the loop
        // by now, so the index is not -1.
        const std::function<void()> hooks[] = {[&] { hooked.Update(); }, [&] { hooked.FixedUpdate(); },
                                               [&] { hooked.LogicUpdate(); }};
        for (int h = 0; h < 3; ++h)
            if (h != c.drivenBy) hooks[h]();
        // Depending on the mode the machine may not exist yet or may merely be assembled; either
        // is fine as long as it has not started.
        EXPECT_FALSE(hooked.stateMachine() && hooked.stateMachine()->started());
        // These hooks take no arguments, so the test does not choose their delta and only checks
        // that the machine started.
        hooks[c.drivenBy]();
        ASSERT_NE(hooked.stateMachine(), nullptr);
        EXPECT_TRUE(hooked.stateMachine()->started());
    }
    Trace().clear();
}

// Each hook gets numbers that tell the clocks apart: OnUpdate has 1 step scaled and 2 unscaled,
// OnFixedUpdate has 4 steps plus the time scale. Ignoring a scale of 0.5 gives 4 / 0.5 = 8 steps,
// and a scale of 0 must give 0 rather than a division by zero.
TEST(PlayerModes, DeltasFollowTheClockRules) {
    struct Case {
        PlayMode mode;
        bool ignoreTimeScale;
        float timeScale;
        float want;
    };
    const Case cases[] = {
        {PlayMode::Normal, false, 1, kStep},     // frame delta
        {PlayMode::Normal, true, 1, 2 * kStep},  // unscaled frame delta
        {PlayMode::FixedUpdate, false, 0.5f, 4 * kStep},
        {PlayMode::FixedUpdate, true, 0.5f, 8 * kStep},  // fixed delta / time scale
        {PlayMode::FixedUpdate, true, 0.0f, 0.0f},       // no fixed time passes at scale 0
    };
    for (const auto& c : cases) {
        auto data = TwoStates();
        Player player;
        player.data = data.get();
        player.updateMode = c.mode;
        player.ignoreTimeScale = c.ignoreTimeScale;
        player.OnEnable();
        if (c.mode == PlayMode::Normal) {
            player.OnUpdate(kStep, 2 * kStep);
        } else {
            player.OnFixedUpdate(4 * kStep, c.timeScale);
        }
        EXPECT_EQ(player.stateMachine()->currentState->stateUnscaledTime(), c.want);
    }
    Trace().clear();
}

// A logic player goes through three stages: enabling builds nothing, OnLogicStart assembles an
// idle machine, and the first OnLogicUpdate starts it and already spends its delta in the new
// state.
TEST(PlayerStart, LogicPlayerAssemblesAtLogicStartAndStartsOnFirstUpdate) {
    auto data = TwoStates();
    Player player;
    player.data = data.get();
    player.updateMode = PlayMode::LogicUpdate;
    player.OnEnable();
    EXPECT_EQ(player.stateMachine(), nullptr);
    player.OnLogicStart();
    ASSERT_NE(player.stateMachine(), nullptr);
    EXPECT_FALSE(player.stateMachine()->started());
    std::vector<std::string> starts;
    // Between assembly and the first update the machine exists but has not started, which is where
    // an owner can add a start handler and still be called.
    player.stateMachine()->onStateMachineStart.Add([&](State* s) { starts.push_back(s->stateName()); });
    player.OnLogicUpdate(kStep);
    EXPECT_EQ(starts, (std::vector<std::string>{"Idle"}));
    EXPECT_EQ(player.stateMachine()->currentState->stateTime(), kStep);
    Trace().clear();
}

// A known enterState is entered by a transit that waits for the first update, and
// onStateMachineStart is not raised. An unknown or empty name falls back to the ordinary start in
// "Idle", which raises it once.
TEST(PlayerStart, EnterStateIsADeferredTransitWithoutStartCallback) {
    struct Case {
        const char* enterState;
        const char* want;
        int startCallbacks;
    };
    const Case cases[] = {{"Run", "Run", 0}, {"Nowhere", "Idle", 1}, {"", "Idle", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enterState);
        auto data = TwoStates();
        Player player;
        player.data = data.get();
        player.updateMode = PlayMode::LogicUpdate;
        player.enterState = c.enterState;
        player.OnLogicStart();
        int starts = 0;
        player.stateMachine()->onStateMachineStart.Add([&](State*) { ++starts; });
        player.OnLogicUpdate(kStep);
        EXPECT_EQ(player.stateMachine()->currentState->stateName(), c.want);
        EXPECT_EQ(starts, c.startCallbacks);
    }
    Trace().clear();
}

// Time that passes while play is false is dropped, not caught up: of three one-step updates, the
// state has seen only 2 * kStep at the end.
TEST(PlayerDrive, PlayFlagSuspendsWithoutTouchingTheMachine) {
    auto data = TwoStates();
    Player player;
    player.data = data.get();
    player.OnEnable();
    player.OnUpdate(kStep, kStep);
    player.play = false;
    player.OnUpdate(kStep, kStep);
    EXPECT_EQ(player.stateMachine()->stateMachineTime(), kStep);
    player.play = true;
    player.OnUpdate(kStep, kStep);
    EXPECT_EQ(player.stateMachine()->currentState->stateTime(), 2 * kStep);
    Trace().clear();
}

// Enabling again keeps the machine object, so pointers to it stay valid, but its running actions
// exit and its runtime states are replaced. It then waits unstarted for the next driven update.
TEST(PlayerDrive, EnablingAgainReloadsTheSameMachine) {
    auto data = TwoStates();
    Player player;
    player.data = data.get();
    player.OnEnable();
    player.OnUpdate(kStep, kStep);
    StateMachine* machine = player.stateMachine();
    State* firstIdle = machine->currentState;
    // Drops the start-up entries so that the check below sees just what the reload does.
    Trace().clear();
    player.OnEnable();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Exit idle"}));
    EXPECT_EQ(player.stateMachine(), machine);
    EXPECT_EQ(machine->currentState, nullptr);
    EXPECT_FALSE(machine->started());
    player.OnUpdate(kStep, kStep);
    ASSERT_NE(machine->currentState, nullptr);
    EXPECT_NE(machine->currentState, firstIdle);  // a fresh set of runtime states
    (void)firstIdle;
    Trace().clear();
}

// In Manual mode ResetPlayer both assembles and starts, without waiting for an update. The engine
// hooks stay without effect, so the time remains 0 until the owner updates the machine itself.
TEST(PlayerManual, ResetPlayerStartsAndTheOwnerDrives) {
    auto data = TwoStates();
    Player player;
    player.data = data.get();
    player.updateMode = PlayMode::Manual;
    player.ResetPlayer();
    ASSERT_NE(player.stateMachine(), nullptr);
    EXPECT_EQ(player.stateMachine()->currentState->stateName(), "Idle");
    player.OnUpdate(kStep, kStep);
    player.OnLogicUpdate(kStep);
    EXPECT_EQ(player.stateMachine()->stateMachineTime(), 0.0f);
    // Transit only files a request; the Update after it carries the transit out, which is why
    // "run" is the action that exits on the reset below.
    player.stateMachine()->Transit("Run");
    player.stateMachine()->Update(kStep);
    Trace().clear();
    player.ResetPlayer();  // clears the running machine and starts again in the default state
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Exit run", "Init idle", "Enter idle"}));
    EXPECT_EQ(player.stateMachine()->currentState->stateName(), "Idle");
    Trace().clear();
}

// Assembling without data reports one error and creates no machine.
TEST(PlayerAssemble, WithoutDataLogsAndLeavesTheMachine) {
    LogCapture log;
    Player player;
    player.Assemble();
    EXPECT_EQ(player.stateMachine(), nullptr);
    EXPECT_EQ(log.errors, (std::vector<std::string>{"Assemble With No Data (Node)"}));
}

}  // namespace

namespace {

// The smallest component that is also a variable table. The tests only compare table pointers, so
// it has no modifier table to offer.
class TableComponent : public engine::Component, public IVariableTable {
public:
    std::string name() const override { return "table"; }
    NumericModTable* modTable() override { return nullptr; }
};

TEST(PlayerOnNodes, EngineHooksFindTheTableAboveAndAssemble) {
    auto data = TwoStates();
    engine::Node* parent = engine::Node::Create("Unit");
    auto* parentTable = parent->AddComponent<TableComponent>();
    engine::Node* child = engine::Node::Create("Logic", parent);
    child->AddComponent<TableComponent>();  // on the player's own node: not searched
    // The node is switched off before the player is added, so that Awake and OnEnable wait until
    // data and findUserdataAbove are set.
    child->SetActive(false);
    auto* player = child->AddComponent<Player>();
    player->data = data.get();
    player->findUserdataAbove = true;
    child->SetActive(true);  // Awake, then OnEnable: lookup and assembly
    EXPECT_EQ(player->variableTable(), parentTable);
    ASSERT_NE(player->stateMachine(), nullptr);
    EXPECT_EQ(player->stateMachine()->variableTable(), parentTable);
    engine::Object::DestroyImmediate(parent);
    Trace().clear();
}

// The table is derived from whatever userData currently refers to, so each assignment shows at
// once and a destroyed object yields null instead of a stale pointer.
TEST(PlayerOnNodes, TableFollowsTheUserDataItIsGiven) {
    engine::Node* a = engine::Node::Create("A");
    auto* tableA = a->AddComponent<TableComponent>();
    engine::Node* b = engine::Node::Create("B");
    auto* plain = b->AddComponent<LogicTransform>();
    auto* tableB = b->AddComponent<TableComponent>();
    engine::Node* host = engine::Node::Create("Host");
    // Keeps the player from being enabled, as it has no data to assemble from.
    host->SetActive(false);
    auto* player = host->AddComponent<Player>();
    player->userData = tableA;
    EXPECT_EQ(player->variableTable(), tableA);
    player->userData = tableB;
    EXPECT_EQ(player->variableTable(), tableB);
    // The same node also carries tableB, but only the assigned component itself is asked, not its
    // neighbours.
    player->userData = plain;  // a component that is no table
    EXPECT_EQ(player->variableTable(), nullptr);
    player->userData = tableA;
    engine::Object::DestroyImmediate(a);
    EXPECT_EQ(player->variableTable(), nullptr);
    // A new table that may take the destroyed one's memory is a different object.
    engine::Node* c = engine::Node::Create("C");
    auto* tableC = c->AddComponent<TableComponent>();
    player->userData = tableC;
    EXPECT_EQ(player->variableTable(), tableC);
    engine::Object::DestroyImmediate(b);
    engine::Object::DestroyImmediate(c);
    engine::Object::DestroyImmediate(host);
}

// Without userData the player uses its own logicTransform. Once userData is set it decides alone:
// a logic behaviour lends its transform, and anything else gives null with no return to the
// player's own.
TEST(PlayerOnNodes, LogicTransformIsTheUserDatasWhenItHasOne) {
    LogCapture log;  // players without data report it when enabled
    engine::Node* node = engine::Node::Create("Bullet");
    auto* own = node->AddComponent<LogicTransform>();
    auto* player = node->AddComponent<Player>();
    player->logicTransform = own;
    EXPECT_EQ(player->playerLogicTransform(), own);

    engine::Node* ownerNode = engine::Node::Create("Owner");
    auto* ownerTransform = ownerNode->AddComponent<LogicTransform>();
    auto* owner = ownerNode->AddComponent<Player>();  // any logic behaviour
    owner->logicTransform = ownerTransform;
    player->userData = owner;
    EXPECT_EQ(player->playerLogicTransform(), ownerTransform);
    player->userData = ownerNode->AddComponent<TableComponent>();  // not a logic behaviour
    EXPECT_EQ(player->playerLogicTransform(), nullptr);
    engine::Object::DestroyImmediate(node);
    engine::Object::DestroyImmediate(ownerNode);
}

TEST(PlayerOnNodes, RegisteredWithItsFields) {
    RegisterActionPlayerTypes();
    const auto* info = engine::TypeRegistry::Find("ActionPlayer.Player");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->menuPath, "Action Player");
    EXPECT_EQ(info->kind, engine::TypeKind::Component);
}

}  // namespace

namespace {

// Destroying the player, or switching its node off and on, from inside its machine's own update.
// The data lives apart from the player's node, as a loaded template's does.
struct HookedMachine {
    // State A has "held" running through all its frames and two instants on frame 1. "trigger"
    // comes before "after", so whether "after" shows up in the trace tells if the frame went on
    // once the hook had returned. The hook captures this, so the object must stay where it was
    // built.
    HookedMachine() {
        MachineBuilder b;
        StateData& a = b.AddState({"A", 32, 32, NextType::LoopForever});
        b.AddState({"B", 32, 32, NextType::LoopForever});
        b.Durational(a, "held", 0, 32);
        b.Instant(a, "trigger", 1).onHook = [this](const std::string& hook, TraceAction& action) {
            if (hook == "Enter" && onTrigger) onTrigger(action);
        };
        b.Instant(a, "after", 1);
        data = b.Build();
        node = engine::Node::Create("Unit");
        player = node->AddComponent<Player>();
        player->data = data.get();
        // Called after data is set, so that the machine is assembled from it.
        player->OnEnable();
    }
    // The node is null when a test has already destroyed it. Destroying it here, ahead of the
    // members, means the data still exists while the player goes away.
    ~HookedMachine() {
        if (node) engine::Object::DestroyImmediate(node);
        Trace().clear();
    }
    std::unique_ptr<StateMachineData> data;
    engine::Node* node = nullptr;
    Player* player = nullptr;
    std::function<void(TraceAction&)> onTrigger;
};

TEST(PlayerReentry, DestroyedFromAnActionStopsTheWalkAndFreesTheMachineAfterwards) {
    struct Case {
        const char* label;
        bool wholeNode;
    };
    const Case cases[] = {{"player component", false}, {"player node", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LogCapture log;
        HookedMachine m;
        m.player->OnUpdate(0, 0);  // starts in A on frame 0
        // A weak token lets the test ask whether the machine still exists without touching it.
        std::weak_ptr<const void> machineAlive = m.player->stateMachine()->aliveToken();
        bool machineInCall = false;
        // Destroying the player while its machine is updating must not free the machine yet,
        // because the call stack still runs through it. Inside the hook it is torn down but alive,
        // and it is freed by the time OnUpdate returns.
        m.onTrigger = [&](TraceAction& action) {
            StateMachine* machine = action.stateMachine();
            engine::Object::DestroyImmediate(c.wholeNode ? static_cast<engine::Object*>(m.node)
                                                         : static_cast<engine::Object*>(m.player));
            // Keeps the destructor of the helper from destroying the node a second time.
            if (c.wholeNode) m.node = nullptr;
            // The token is checked first, so the machine is only read if it still exists.
            machineInCall = !machineAlive.expired() && machine->tornDown();
        };
        Trace().clear();
        m.player->OnUpdate(kStep, kStep);
        // The destroy hook left the state (its actions exited); the rest of the frame did not run.
        EXPECT_EQ(Trace(),
                  (std::vector<std::string>{"Update held", "Init trigger", "Enter trigger", "Exit held"}));
        EXPECT_TRUE(machineInCall);
        EXPECT_TRUE(machineAlive.expired());
        EXPECT_TRUE(log.errors.empty());
        m.player = nullptr;
    }
}

TEST(PlayerReentry, SwitchedOffAndOnFromAHookReloadsOnceTheUpdateReturns) {
    struct Case {
        const char* label;
        bool fromHandler;  // a machine callback instead of an action hook
    };
    const Case cases[] = {{"action hook", false}, {"transit handler", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LogCapture log;
        HookedMachine m;
        m.player->OnUpdate(0, 0);
        StateMachine* machine = m.player->stateMachine();
        // Refers to the runtime state, not the machine: the reload must destroy the old state
        // while keeping the machine.
        const std::weak_ptr<const void> oldA = machine->states[0]->aliveToken();
        int toggles = 0;
        auto toggle = [&m, &toggles] {
            // Only the first call toggles the node, but later ones are still counted, so the check
            // for 1 also proves the hook or handler ran once.
            if (toggles++ > 0) return;
            m.node->SetActive(false);
            m.node->SetActive(true);
        };
        if (c.fromHandler) {
            machine->onTransit.Add([&](State*, State*) { toggle(); });
            // The request waits for the next update. Frame 1 still runs in A, and the handler is
            // called when the transit is then carried out.
            machine->Transit("B");
        } else {
            m.onTrigger = [&](TraceAction&) { toggle(); };
        }
        Trace().clear();
        m.player->OnUpdate(kStep, kStep);
        // The frame (and the transit) completed on the old states; the reload then cleared them:
        // "held" exits once, by the transit or by the reload.
        EXPECT_EQ(Trace(), (std::vector<std::string>{"Update held", "Init trigger", "Enter trigger",
                                                     "Init after", "Enter after", "Exit held"}));
        EXPECT_EQ(toggles, 1);
        EXPECT_EQ(m.player->stateMachine(), machine);
        // Holds for the transit case too: the reload clears state B although the machine had just
        // moved there.
        EXPECT_EQ(machine->currentState, nullptr);
        EXPECT_TRUE(oldA.expired());

        Trace().clear();
        m.player->OnUpdate(0, 0);  // the next driven frame starts the fresh states
        ASSERT_NE(machine->currentState, nullptr);
        EXPECT_EQ(machine->currentState->stateName(), "A");
        EXPECT_EQ(Trace(),
                  (std::vector<std::string>{"Init held", "Enter held", "Update held", "Update held"}));
        EXPECT_TRUE(log.errors.empty());
    }
}

}  // namespace
