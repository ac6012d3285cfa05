// Player actors: commands into key states and button events, indicator flags, map marks, the
// late-update ageing, the reset, the gates and the angles, and the exported key states read by the
// key-state operator.
#include "units/player_actor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/global_game_event.h"
#include "engine/exception.h"
#include "engine/object.h"
#include "match/unit_state_visitor.h"
#include "units/button_events.h"
#include "units/key_state_operator.h"
#include "units/support/player_scene.h"
#include "variables/value_sources.h"
#include "variables/variable_catalog.h"

namespace {

using playertest::PlayerScene;
using Cmd = InputCommand::CommandType;
using Btn = InputCommand::ButtonType;

// Adds one handler per event type by folding over the pack; each appends its type's name, so the
// list keeps the order in which events were raised. The handlers hold the list by reference, so it
// must live as long as they can be called.
template <class... Events>
void Record(GameEventDispatcher& dispatcher, std::vector<std::string>& heard) {
    (dispatcher.AddEventHandler<Events>(
         GameEventHandler::From(&heard, [&heard] { heard.push_back(GameEventType::Of<Events>().name()); })),
     ...);
}

// Subscribes to six events for each of six buttons. A test that expects exactly one name therefore
// also shows that the other 35 events stayed silent.
void RecordAllButtonEvents(GameEventDispatcher& d, std::vector<std::string>& heard) {
    Record<Actor_CMD_MoveDown, Actor_CMD_MoveUp, Actor_CMD_MoveDragStart, Actor_CMD_MoveDoublePress,
           Actor_CMD_MoveCancelDrag, Actor_CMD_MoveCancelUp>(d, heard);
    Record<Actor_CMD_AttackDown, Actor_CMD_AttackUp, Actor_CMD_AttackDragStart, Actor_CMD_AttackDoublePress,
           Actor_CMD_AttackCancelDrag, Actor_CMD_AttackCancelUp>(d, heard);
    Record<Actor_CMD_Skill0Down, Actor_CMD_Skill0Up, Actor_CMD_Skill0DragStart, Actor_CMD_Skill0DoublePress,
           Actor_CMD_Skill0CancelDrag, Actor_CMD_Skill0CancelUp>(d, heard);
    Record<Actor_CMD_Skill1Down, Actor_CMD_Skill1Up, Actor_CMD_Skill1DragStart, Actor_CMD_Skill1DoublePress,
           Actor_CMD_Skill1CancelDrag, Actor_CMD_Skill1CancelUp>(d, heard);
    Record<Actor_CMD_Skill2Down, Actor_CMD_Skill2Up, Actor_CMD_Skill2DragStart, Actor_CMD_Skill2DoublePress,
           Actor_CMD_Skill2CancelDrag, Actor_CMD_Skill2CancelUp>(d, heard);
    Record<Actor_CMD_UltraDown, Actor_CMD_UltraUp, Actor_CMD_UltraDragStart, Actor_CMD_UltraDoublePress,
           Actor_CMD_UltraCancelDrag, Actor_CMD_UltraCancelUp>(d, heard);
}

// The index selects the skill when the button is Skill; the tests leave it at 0 for the other
// buttons.
InputCommand Command(Btn button, Cmd type, engine::Vector2 pos = {0.0f, 0.0f}, std::int32_t index = 0) {
    InputCommand c;
    c.btn = button;
    c.cmd = type;
    c.set_pos(pos);
    c.index = index;
    return c;
}

class PlayerActorTest : public PlayerScene {
protected:
    // The scene has to be set up before a hero can be made in it. The recorders are added last,
    // after the first tick and the birth, so nothing raised during those steps ends up in the
    // list.
    void SetUp() override {
        PlayerScene::SetUp();
        hero = MakeHero("Hero", LogicUnitTeam::Team1, {0, 0, 0}, R"({"maxMp": 100, "Const_Radius": 0.4})");
        hero->PlayerId = 3;
        Tick();
        hero->Born();
        RecordAllButtonEvents(hero->dispatcher(), heard);
    }
    BasePlayerActor* hero = nullptr;
    std::vector<std::string> heard;
};

TEST_F(PlayerActorTest, EveryButtonAndCommandKindRaisesItsOwnEvent) {
    struct Button {
        const char* name;
        Btn button;
        std::int32_t index;
    };
    const Button buttons[] = {{"Move", Btn::Move, 0},    {"Attack", Btn::Attack, 0},
                              {"Skill0", Btn::Skill, 0}, {"Skill1", Btn::Skill, 1},
                              {"Skill2", Btn::Skill, 2}, {"Ultra", Btn::Ultra, 0}};
    // Event names don't always repeat the command's name: Release is heard as Up, Drag as
    // DragStart and CancelRelease as CancelUp.
    const std::pair<Cmd, const char*> kinds[] = {{Cmd::Press, "Down"},
                                                 {Cmd::Release, "Up"},
                                                 {Cmd::Drag, "DragStart"},
                                                 {Cmd::DoublePress, "DoublePress"},
                                                 {Cmd::CancelDrag, "CancelDrag"},
                                                 {Cmd::CancelRelease, "CancelUp"}};
    for (const Button& b : buttons) {
        for (const auto& [kind, event] : kinds) {
            heard.clear();
            hero->OnResetActor();  // a fresh key, so that each drag kind enters the dragged state
            hero->ApplyCommand(Command(b.button, kind, {0.1f, 0.0f}, b.index));
            // The expected name is put together from the two tables: skill index 1 with Drag gives
            // Actor_CMD_Skill1DragStart.
            EXPECT_EQ(heard, std::vector<std::string>{std::string("Actor_CMD_") + b.name + event});
        }
    }
    heard.clear();
    // Commands that must be ignored: no command kind, a kind cast from 9, the Equip and Item
    // buttons, and a button cast from 7. The loop reset the actor before its last command, which
    // went to Ultra, so the attack key was unpressed when these began.
    hero->ApplyCommand(Command(Btn::Attack, Cmd::None));
    hero->ApplyCommand(Command(Btn::Attack, static_cast<Cmd>(9)));
    hero->ApplyCommand(Command(Btn::Equip, Cmd::Press));
    hero->ApplyCommand(Command(Btn::Item, Cmd::Press));
    hero->ApplyCommand(Command(static_cast<Btn>(7), Cmd::Press));
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(hero->Cmd_Attack->pressed);
}

TEST_F(PlayerActorTest, DragEventsMarkOnlyTheEntryIntoTheDraggedState) {
    struct Case {
        const char* label;
        std::vector<Cmd> commands;
        std::vector<std::string> events;
        bool pressed, dragged, cancelled;
    };
    // Drag and CancelDrag both enter the dragged state, so whichever comes first raises its event
    // and the other then stays silent. Release clears pressed but leaves dragged set, as the first
    // case shows. A CancelDrag sets cancelled, and a later Drag clears it without raising an
    // event.
    const Case cases[] = {
        {"press, drag, drag, release",
         {Cmd::Press, Cmd::Drag, Cmd::Drag, Cmd::Release},
         {"Actor_CMD_Skill1Down", "Actor_CMD_Skill1DragStart", "Actor_CMD_Skill1Up"},
         false,
         true,
         false},
        {"cancel-drag after a drag",
         {Cmd::Drag, Cmd::CancelDrag},
         {"Actor_CMD_Skill1DragStart"},
         true,
         true,
         true},
        {"cancel-drag on a key not dragged",
         {Cmd::CancelDrag},
         {"Actor_CMD_Skill1CancelDrag"},
         true,
         true,
         true},
        {"drag after a cancel-drag",
         {Cmd::CancelDrag, Cmd::Drag},
         {"Actor_CMD_Skill1CancelDrag"},
         true,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        hero->OnResetActor();
        heard.clear();
        for (Cmd kind : c.commands) hero->ApplyCommand(Command(Btn::Skill, kind, {0.0f, 0.5f}, 1));
        EXPECT_EQ(heard, c.events);
        const KeyStates& keys = *hero->Cmd_Skill1;
        EXPECT_EQ(keys.pressed, c.pressed);
        EXPECT_EQ(keys.dragged, c.dragged);
        EXPECT_EQ(keys.cancelled, c.cancelled);
    }
}

TEST_F(PlayerActorTest, DirectionsLongerThanOneAreNormalised) {
    hero->ApplyCommand(Command(Btn::Attack, Cmd::Press, {0.0f, 2.0f}));
    EXPECT_EQ(hero->Cmd_Attack->direction, engine::Vector2(0.0f, 1.0f));
    // The stick's y becomes world z, so the stored (0, 1) reads as (0, 0, 1).
    EXPECT_EQ(hero->Cmd_AttackDirection(), engine::Vector3(0.0f, 0.0f, 1.0f));
    hero->ApplyCommand(Command(Btn::Attack, Cmd::Drag, {0.3f, 0.4f}));
    EXPECT_EQ(hero->Cmd_Attack->direction, engine::Vector2(0.3f, 0.4f)) << "length 0.5 is kept";
    // Length 5 is more than one, so the vector is divided by it: (3, 4) becomes (0.6, 0.8).
    hero->ApplyCommand(Command(Btn::Attack, Cmd::Drag, {3.0f, 4.0f}));
    EXPECT_EQ(hero->Cmd_Attack->direction, engine::Vector2(0.6f, 0.8f));
}

TEST_F(PlayerActorTest, IndicatorsShowOnPressAndHideOnReleaseOrCancelRelease) {
    struct Case {
        Btn button;
        std::int32_t index;
        // A pointer to member lets a single loop check a different flag on the same hero for each
        // button.
        bool BasePlayerActor::*flag;
    };
    const Case cases[] = {{Btn::Attack, 0, &BasePlayerActor::Attack_ShowIndicator},
                          {Btn::Skill, 0, &BasePlayerActor::Skill0_ShowIndicator},
                          {Btn::Skill, 1, &BasePlayerActor::Skill1_ShowIndicator},
                          {Btn::Skill, 2, &BasePlayerActor::Skill2_ShowIndicator},
                          {Btn::Ultra, 0, &BasePlayerActor::Ultra_ShowIndicator}};
    for (const Case& c : cases) {
        // The trace number is ten times the button's value plus the index, which keeps the three
        // skill cases apart in a failure report.
        SCOPED_TRACE(static_cast<int>(c.button) * 10 + c.index);
        hero->ApplyCommand(Command(c.button, Cmd::Press, {}, c.index));
        EXPECT_TRUE(hero->*c.flag);
        hero->ApplyCommand(Command(c.button, Cmd::Drag, {1, 0}, c.index));
        hero->ApplyCommand(Command(c.button, Cmd::DoublePress, {1, 0}, c.index));
        EXPECT_TRUE(hero->*c.flag) << "drags and double presses leave it";
        hero->ApplyCommand(Command(c.button, Cmd::Release, {}, c.index));
        EXPECT_FALSE(hero->*c.flag);
        // The flag is already off after the Release, so a new press has to turn it on before
        // CancelRelease can be seen to hide it.
        hero->ApplyCommand(Command(c.button, Cmd::Press, {}, c.index));
        hero->ApplyCommand(Command(c.button, Cmd::CancelRelease, {}, c.index));
        EXPECT_FALSE(hero->*c.flag);
    }
    hero->ApplyCommand(Command(Btn::Move, Cmd::Press));
    EXPECT_FALSE(hero->Attack_ShowIndicator) << "the move stick has no indicator";
}

TEST_F(PlayerActorTest, AnUnsupportedSkillIndexIsLoggedAndChangesNothing) {
    // The values on either side of the supported range 0 to 2. Each gives one error that carries
    // the player id set in SetUp.
    for (std::int32_t index : {3, -1}) {
        hero->ApplyCommand(Command(Btn::Skill, Cmd::Press, {1, 0}, index));
    }
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{"PlayerId 3 Received Skill Index 3 Which is Not Supported",
                                        "PlayerId 3 Received Skill Index -1 Which is Not Supported"}));
    EXPECT_TRUE(heard.empty());
    // All three skill keys are checked, so a bad index that was clamped or wrapped onto a
    // neighbouring skill would be noticed.
    for (KeyStates* keys :
         {static_cast<KeyStates*>(hero->Cmd_Skill0), static_cast<KeyStates*>(hero->Cmd_Skill1),
          static_cast<KeyStates*>(hero->Cmd_Skill2)})
        EXPECT_FALSE(keys->pressed);
    EXPECT_FALSE(hero->Skill0_ShowIndicator || hero->Skill1_ShowIndicator || hero->Skill2_ShowIndicator);
}

TEST_F(PlayerActorTest, MarkCommandsBecomeMarkEventsOnTheActor) {
    struct Heard {
        MarkType type;
        std::int32_t id;
        engine::Vector2 position;
    };
    std::vector<Heard> marks;
    hero->dispatcher().AddEventHandler<Actor_Mark_Target>(GameEventHandler::From(&marks, [&marks] {
        // This handler form receives no arguments, so it reaches the event through
        // GameEvent::instance() and copies the fields out during the call instead of keeping the
        // pointer.
        const auto* mark = static_cast<const Actor_Mark_Target*>(GameEvent::instance());
        marks.push_back({mark->type, mark->id, mark->position});
    }));
    hero->ApplyCommand(InputCommand::MarkGroup({4.0f, 0.0f, -2.0f}, 7));
    hero->ApplyCommand(InputCommand::MarkAttack({1.0f, 0.0f, 1.0f}, 8));
    hero->ApplyCommand(InputCommand::MarkDefend({-3.0f, 0.0f, 5.0f}, 9));
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].type, MarkType::Group);
    EXPECT_EQ(marks[0].id, 7);
    // A mark keeps world x and z and drops the height: (4, 0, -2) arrives as (4, -2).
    EXPECT_EQ(marks[0].position, engine::Vector2(4.0f, -2.0f));
    EXPECT_EQ(marks[1].type, MarkType::Attack);
    EXPECT_EQ(marks[2].type, MarkType::Defend);
    EXPECT_EQ(marks[2].position, engine::Vector2(-3.0f, 5.0f));
    EXPECT_TRUE(heard.empty());
}

TEST_F(PlayerActorTest, KeysAgeInTheLateUpdateAndAnIdleStickStops) {
    hero->ApplyCommand(Command(Btn::Move, Cmd::Press, {0.0f, 1.0f}));
    hero->ApplyCommand(Command(Btn::Attack, Cmd::Press, {1.0f, 0.0f}));
    EXPECT_TRUE(hero->Cmd_Attack->GetDown(0.0f));
    EXPECT_EQ(hero->Cmd_MoveDirection(), engine::Vector3(0.0f, 0.0f, 1.0f));
    // One tick runs the late update, which ends the frame of the press and clears the direction of
    // a move stick that was pressed but not dragged. The clearing is particular to Move: the
    // attack key was pressed in the same way and keeps (1, 0, 0).
    Tick();
    EXPECT_FALSE(hero->Cmd_Attack->GetDown(0.0f)) << "only in the frame of the press";
    // A negative time lifts the limit, so the same press that has expired for 0 still counts here.
    EXPECT_TRUE(hero->Cmd_Attack->GetDown(-1.0f));
    EXPECT_EQ(hero->Cmd_MoveDirection(), engine::Vector3(0.0f, 0.0f, 0.0f)) << "a press without a drag";
    EXPECT_EQ(hero->Cmd_AttackDirection(), engine::Vector3(1.0f, 0.0f, 0.0f)) << "other buttons keep theirs";

    hero->ApplyCommand(Command(Btn::Move, Cmd::Drag, {1.0f, 0.0f}));
    Tick();
    EXPECT_EQ(hero->Cmd_MoveDirection(), engine::Vector3(1.0f, 0.0f, 0.0f)) << "dragging keeps it";
    // The stick is never released here; the drag to (0, 0) and the tick after it are enough to
    // clear both the flag and the direction.
    hero->ApplyCommand(Command(Btn::Move, Cmd::Drag, {0.0f, 0.0f}));
    Tick();
    EXPECT_FALSE(hero->Cmd_Move->dragged) << "a zero drag ends the drag";
    EXPECT_EQ(hero->Cmd_MoveDirection(), engine::Vector3(0.0f, 0.0f, 0.0f));
}

TEST_F(PlayerActorTest, BirthRenewsKeyStatesAndLostControlHidesIndicators) {
    // One pressed and one dragged key give the coming birth something to clear.
    hero->ApplyCommand(Command(Btn::Ultra, Cmd::Press, {1, 0}));
    hero->ApplyCommand(Command(Btn::Skill, Cmd::Drag, {1, 0}, 2));
    hero->Born();
    for (const KeyStateSlot* slot : {&hero->Cmd_Move, &hero->Cmd_Attack, &hero->Cmd_Skill0, &hero->Cmd_Skill1,
                                     &hero->Cmd_Skill2, &hero->Cmd_Ultra}) {
        // Goes from the pointer to the slot and on to the state it holds. The address is taken
        // after Born, so it's right even if birth gives the slot a different object.
        const KeyStates* keys = &**slot;
        EXPECT_FALSE(keys->pressed || keys->dragged || keys->downValid || keys->upValid);
        EXPECT_EQ(keys->direction, engine::Vector2(0.0f, 0.0f));
    }
    hero->ApplyCommand(Command(Btn::Skill, Cmd::Press, {}, 0));
    hero->ApplyCommand(Command(Btn::Attack, Cmd::Press));
    // This tick shows that a flag survives the update while the hero is under control, so the
    // hiding after the next one comes from losing control and not from the update itself.
    Tick();
    EXPECT_TRUE(hero->Skill0_ShowIndicator) << "under control";
    hero->CanControl = false;
    Tick();
    EXPECT_FALSE(hero->Skill0_ShowIndicator || hero->Attack_ShowIndicator || hero->Ultra_ShowIndicator);
}

TEST_F(PlayerActorTest, GatesOfSkillsAndUltimate) {
    struct Case {
        const char* label;
        float cdValue;
        bool disabled, stunned, canBreakStun;
        bool canTransit;
    };
    // The cooldown gate opens at exactly 1.0, so 0.99 is refused. Breaking stun lifts the stun
    // gate alone: the last row has it, yet 0.5 on the cooldown still blocks the transit.
    const Case cases[] = {
        {"ready", 1.0f, false, false, false, true},
        {"cooling down", 0.99f, false, false, false, false},
        {"disabled", 1.0f, true, false, false, false},
        {"stunned", 1.0f, false, true, false, false},
        {"stunned, breaks stun", 1.0f, false, true, true, true},
        {"stunned, breaks stun, cooling", 0.5f, false, true, true, false},
    };
    Tick();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        hero->Skill1_CDValue = c.cdValue;
        hero->Skill1_Disabled = c.disabled;
        hero->Skill1_CanBreakStun = c.canBreakStun;
        // The actor counts as stunned while this time lies ahead of the logic time, so adding 1
        // stuns it and -1 leaves it free.
        hero->m_stunTime = c.stunned ? LogicTime::logicTime() + 1.0f : -1.0f;
        EXPECT_EQ(hero->Skill1_CDOK(), c.cdValue >= 1.0f);
        EXPECT_EQ(hero->Skill1_CanTransit(), c.canTransit);
        EXPECT_EQ(hero->Skill1_IndicatorAvailable(), c.canTransit);
    }
    hero->m_stunTime = -1.0f;
    hero->ApplyCommand(Command(Btn::Skill, Cmd::CancelRelease, {}, 1));
    hero->ApplyCommand(Command(Btn::Attack, Cmd::CancelRelease));
    EXPECT_FALSE(hero->Skill1_IndicatorAvailable()) << "cancelled";
    EXPECT_FALSE(hero->Attack_IndicatorAvailable());
    // A new press lifts the cancellation, so the attack indicator is available again.
    hero->ApplyCommand(Command(Btn::Attack, Cmd::Press));
    EXPECT_TRUE(hero->Attack_IndicatorAvailable());

    // The fixture's maxMp is 100. A float near 100 has steps of about 0.0000076, so this value is
    // stored slightly above 100 instead of rounding to it. Ultra_MPOK refuses it while
    // Ultra_CanTransit accepts it, so the two must not be swapped for one another.
    hero->mp = 100.00001f;
    EXPECT_FALSE(hero->Ultra_MPOK()) << "not exactly full";
    EXPECT_TRUE(hero->Ultra_CanTransit());
    hero->Ultra_Disabled = true;
    EXPECT_TRUE(hero->Ultra_CanTransit()) << "Ultra_Disabled is not a gate";
    hero->mp = 100.0f;
    EXPECT_TRUE(hero->Ultra_MPOK());
    hero->m_stunTime = LogicTime::logicTime() + 1.0f;
    EXPECT_FALSE(hero->Ultra_CanTransit());
    // The stun set above is still running, so this flag is what opens the gate.
    hero->Ultra_CanBreakStun = true;
    EXPECT_TRUE(hero->Ultra_CanTransit());
    EXPECT_TRUE(hero->Ultra_IndicatorAvailable());
    hero->mp = 99.0f;
    EXPECT_FALSE(hero->Ultra_IndicatorAvailable());
    EXPECT_TRUE(hero->canGainMP());
    // Points are still at 99 of 100 here, so the refusal comes from the ultimate being in use and
    // not from a full bar.
    hero->Ultra_Using = true;
    EXPECT_FALSE(hero->canGainMP());
}

TEST_F(PlayerActorTest, AnglesFollowTheDirectionOrFallBackToTheFacing) {
    // The heading is set on the transform and on the body, so the two agree whichever one an angle
    // is read from.
    hero->logicTransform->set_plainRotation(30.0f);
    hero->GPBody->set_rotation(30.0f);
    EXPECT_FLOAT_EQ(hero->Cmd_MoveAngle(), 30.0f) << "zero direction: the actor's heading";
    hero->ApplyCommand(Command(Btn::Move, Cmd::Drag, {1.0f, 0.0f}));
    EXPECT_NEAR(hero->Cmd_MoveAngle(), 90.0f, 1e-4f) << "+x is 90 degrees from +z";
    // Straight back along -z is a half turn, where 180 and -180 are the same heading, so the sign
    // is dropped before comparing.
    hero->ApplyCommand(Command(Btn::Skill, Cmd::Drag, {0.0f, -1.0f}, 0));
    EXPECT_NEAR(std::fabs(hero->Cmd_Skill0Angle()), 180.0f, 1e-4f);
    hero->Attack_HasDefaultDirection = true;
    EXPECT_FLOAT_EQ(hero->Cmd_AttackAngle(), hero->Current_FaceAngle()) << "default direction: the facing";
}

TEST_F(PlayerActorTest, ExportedKeyStatesFeedTheKeyStateOperator) {
    const auto accessor = VariableCatalog::Instance().Create("__ExportVar8KpiHB0Dl2Z");
    ASSERT_NE(accessor, nullptr) << "Cmd_Move";
    OperatorKeyState op;
    // The operator holds a reference built on the accessor, not a key state, so GetValue looks up
    // the key on the actor passed to it.
    op.key = std::make_shared<Class<KeyStates*>::Ref>(accessor);
    op.type = KeyTriggerType::Down;
    // Compares the last 15 characters, the length of " is Down in -1s", so the text printed for
    // the key itself is left open. The -1 is the valid time an operator has before one is set.
    EXPECT_EQ(op.ToString().substr(op.ToString().size() - 15), " is Down in -1s");
    EXPECT_FALSE(op.GetValue(hero));
    hero->ApplyCommand(Command(Btn::Move, Cmd::Press, {0, 1}));
    EXPECT_TRUE(op.GetValue(hero));
    // The same press is judged twice after the tick: a valid time of 0 rejects it, and going back
    // to -1 accepts it again without a new command.
    op.validTime = 0.0f;
    Tick();
    EXPECT_FALSE(op.GetValue(hero)) << "valid time 0: only the frame of the press";
    op.validTime = -1.0f;
    EXPECT_TRUE(op.GetValue(hero));

    // This state lives on the test's stack and is boxed as a pointer. The write has to copy its
    // contents into the hero's own slot, since a kept pointer would dangle once the test returns.
    KeyStates replacement;
    replacement.Drag({1, 0});
    accessor->SetObject(hero, variables::Box(&replacement));
    EXPECT_TRUE(hero->Cmd_Move->dragged) << "writing copies the state in";
    EXPECT_NE(static_cast<KeyStates*>(hero->Cmd_Move), &replacement);

    // With no key reference set, evaluation throws instead of answering false.
    OperatorKeyState empty;
    EXPECT_THROW(empty.GetValue(hero), engine::NullReferenceException);
}

TEST_F(PlayerActorTest, TheAccessorTableReadsGatesAndHandles) {
    const auto cdOk = VariableCatalog::Instance().Create("__ExportVarceuwLInJEG0");
    const auto transit = VariableCatalog::Instance().Create("__ExportVar1960838375");
    ASSERT_NE(cdOk, nullptr) << "Skill0_CDOK";
    ASSERT_NE(transit, nullptr) << "Skill0_TransitSM";
    // A dynamic_cast to a reference throws std::bad_cast on the wrong value type, so an accessor
    // of another type fails the test here.
    auto& cdOkRead = dynamic_cast<Variable<bool>&>(*cdOk);
    auto& transitRead = dynamic_cast<Variable<ActionPlayer::Player*>&>(*transit);
    EXPECT_FALSE(cdOkRead.GetValue(hero));
    hero->Skill0_CDValue = 1.0f;
    EXPECT_TRUE(cdOkRead.GetValue(hero));
    auto* machine = MakeNode("Skill0SM")->AddComponent<ActionPlayer::Player>();
    hero->Skill0_TransitSM = machine;
    EXPECT_EQ(transitRead.GetValue(hero), machine);
    // The member isn't reset by hand, so the null read afterwards comes from the handle noticing
    // that its target is gone.
    engine::Object::DestroyImmediate(&machine->node());
    EXPECT_EQ(transitRead.GetValue(hero), nullptr) << "a destroyed machine reads as none";
}

TEST_F(PlayerActorTest, AButtonHandlerMayDestroyTheActor) {
    // The event is raised from within ApplyCommand, so the hero is destroyed while that call is
    // still on the stack. Whatever runs after the dispatch must not rely on the actor still
    // existing.
    hero->dispatcher().AddEventHandler<Actor_CMD_AttackDown>(
        GameEventHandler::From(hero, [this] { engine::Object::DestroyImmediate(&hero->node()); }));
    // Taken before the command because the raw pointer can't be used afterwards; the reference
    // turns false once its object has been destroyed.
    const engine::Ref<BasePlayerActor> ref(hero);
    hero->ApplyCommand(Command(Btn::Attack, Cmd::Press));
    EXPECT_FALSE(ref);
}

TEST_F(PlayerActorTest, KeyStatesAndFlagsAreSimulatedState) {
    // Each call starts from an empty dump, so two results can be compared as wholes as well as
    // field by field.
    const auto dump = [this] {
        StateDump out;
        StateVisitor visitor(&out);
        visitor.BeginUnit(1, "Hero");
        hero->VisitSimulatedState(visitor);
        return out;
    };
    const StateDump before = dump();
    hero->ApplyCommand(Command(Btn::Skill, Cmd::Drag, {0.5f, 0.0f}, 2));
    const StateDump pressed = dump();
    ASSERT_NE(before, pressed);
    // A name absent from both dumps gives the same marker twice, which makes the inequality checks
    // below fail instead of passing by accident.
    const auto field = [](const StateDump& d, const std::string& name) {
        for (const StateField& f : d)
            if (f.field == name) return f.value;
        return std::string("(missing)");
    };
    EXPECT_NE(field(before, "Cmd_Skill2.dragged"), field(pressed, "Cmd_Skill2.dragged"));
    // Toggling instead of assigning a constant makes the change certain whatever the flag's
    // starting value.
    hero->visibleToEnemy = !hero->visibleToEnemy;
    EXPECT_NE(field(pressed, "visibleToEnemy"), field(dump(), "visibleToEnemy"));
}

}  // namespace
