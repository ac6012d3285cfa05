/*
 * Drives on-screen action buttons with a simulated pointer and checks the input commands they
 * send. Pointer events are queued by TestPointer and take effect in its step call; the button
 * turns them into press, drag, release and cancel commands, which the tests read back as short
 * strings. Buttons also share state through battleUI: the move stick leaves its direction there
 * for skills to use, and the cancel area registers itself there. Further tests cover the charge
 * bar, the count label and the ready effect, which depend on the button's variables instead of the
 * pointer.
 */
#include "ui/battle/action_button_ui.h"

#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "engine/ui/rect.h"
#include "engine/ui/test_pointer.h"
#include "engine/ui/text.h"
#include "match/game_manager.h"
#include "presentation/effect_player.h"
#include "ui/battle/battle_ui.h"
#include "ui/battle/cancel_area_ui.h"
#include "ui/battle/support/hud_fixture.h"
#include "variables/value_sources.h"

namespace {

using engine::Node;
using engine::Vector2;
using hudtest::Describe;
using Strings = std::vector<std::string>;
using ui::TestPointer;
using Type = InputCommand::ButtonType;

// The pixel at which a node with canvas position (0, 0) is centred; y grows upwards. A node at
// (400, 0) on a scale-1 canvas is thus pressed at (1040, 360).
const Vector2 kCentre{640, 360};

// The tests fill this by position, so the order of the fields matters: {true, false} means press
// without drag.
struct ButtonSetup {
    bool canPress = true;
    bool canDrag = false;
    bool canCancel = false;
    bool canSwipe = false;
    Type type = Type::Skill;
};

class ActionButtonTest : public hudtest::HudTest {
protected:
    void SetUp() override {
        // The base fixture comes first, then the driver and the canvas that the helpers below
        // attach their nodes to.
        HudTest::SetUp();
        StartDriver();
        canvas = MakeHudCanvas();
    }
    // A 200 x 200 button at the screen centre: dead zone 20, radius 100 (canvas scale 1).
    ActionButtonUI* Button(const ButtonSetup& s, Vector2 pos = {}) {
        ActionButtonUI* button = nullptr;
        // The callback gives the button its whole setup while the node is being made. A test that
        // assigns more references later calls OnEnable again when they have to be taken up there.
        MakeChild(canvas, "Button", pos, {200, 200}, [&](Node& n) {
            n.AddComponent<ui::Image>();
            n.AddComponent<ActionButtonVariables>();
            button = n.AddComponent<ActionButtonUI>();
            button->buttonType = s.type;
            button->buttonIndex = 1;
            button->canPress = s.canPress;
            button->canDrag = s.canDrag;
            button->canCancel = s.canCancel;
            button->canSwipe = s.canSwipe;
            button->dragDeadzoneRadius = 20;
            button->dragRadius = 100;
        });
        return button;
    }
    // The 80 x 80 node gives a cancel circle of radius 40.
    CancelAreaUI* CancelArea(Vector2 pos) {
        CancelAreaUI* area = nullptr;
        MakeChild(canvas, "Cancel", pos, {80, 80}, [&](Node& n) { area = n.AddComponent<CancelAreaUI>(); });
        return area;
    }
    // Press at the centre, move through `path`, release at the last point; one input step each.
    void Gesture(const std::vector<Vector2>& path, float stepSeconds = 1.0f / 64.0f) {
        TestPointer::press(0, kCentre);
        TestPointer::step(stepSeconds);
        for (Vector2 p : path) {
            TestPointer::move(0, p);
            TestPointer::step(stepSeconds);
        }
        // An empty path is a tap: the pointer goes up where it went down.
        TestPointer::release(0, path.empty() ? kCentre : path.back());
        TestPointer::step(stepSeconds);
    }
    // Taking the commands also empties the list, so each call returns what was sent since the last
    // one.
    Strings Commands() { return Describe(TakeCommands()); }

    Node* canvas = nullptr;
};

TEST_F(ActionButtonTest, GestureTablesOfTheFourButtonSetups) {
    struct Case {
        const char* name;
        ButtonSetup setup;
        std::vector<Vector2> path;
        // Vectors are offsets from the button's centre divided by the radius of 100: (690, 360)
        // gives 50 / 100 = 0.50. The point (640, 560) is 200 px away and is cut to length 1.
        Strings expected;
    };
    // Drag begin and the first drag move come in one input step, so the first point gives two steps.
    const std::vector<Case> cases = {
        {"press only: tap", {true, false}, {}, {"Press(0.00,0.00)", "Release(0.00,0.00)"}},
        {"press only: a drag sends nothing more",
         {true, false},
         {{690, 360}},
         {"Press(0.00,0.00)", "Release(0.00,0.00)"}},
        {"press and drag: aim and lift",
         {true, true},
         {{690, 360}, {640, 410}},
         {"Press(0.00,0.00)", "Drag(0.50,0.00)", "Drag(0.50,0.00)", "Drag(0.00,0.50)", "Release(0.00,0.50)"}},
        {"drag only: press at drag begin, release at drag end",
         {false, true},
         {{640, 560}},
         {"Press(0.00,0.00)", "Drag(0.00,1.00)", "Drag(0.00,1.00)", "Release(0.00,1.00)"}},
        {"drag only: a tap sends nothing", {false, true}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionButtonUI* button = Button(c.setup);
        Gesture(c.path);
        EXPECT_EQ(Commands(), c.expected);
        // Destroyed at once, so the next case's button does not share its place with this one.
        engine::Object::DestroyImmediate(&button->node());
    }
}

TEST_F(ActionButtonTest, CommandsCarryTheButtonAndTheLocalPlayer) {
    // Set before the gesture, because the commands are recorded together with the player's id.
    MTLS::GameManager::set_playerId(3);
    Button({true, false});
    Gesture({});
    ASSERT_EQ(stream->added.size(), 2u);
    EXPECT_EQ(stream->added[0].btn, Type::Skill);
    EXPECT_EQ(stream->added[0].index, 1);
    EXPECT_EQ(stream->added[0].slotIndex, 0);
    // One entry per command: the press and the release both belong to player 3.
    EXPECT_EQ(stream->players, (std::vector<std::int32_t>{3, 3}));
}

TEST_F(ActionButtonTest, DeadZoneAndRadius) {
    ActionButtonUI* button = Button({true, true});
    auto* point = MakeChild(canvas, "Point", {}, {10, 10}, [](Node& n) { n.AddComponent<ui::Image>(); });
    button->dragPoint = point->GetComponent<ui::Rect>();
    // Run again by hand, because dragPoint was assigned after the button had been created. The
    // point has to be hidden from here until a drag shows it.
    button->OnEnable();

    TestPointer::press(0, kCentre);
    TestPointer::move(0, {655, 360});  // past the router's drag threshold, inside the dead zone
    TestPointer::step();
    EXPECT_EQ(Commands(), Strings{"Press(0.00,0.00)"}) << "no drag inside the dead zone";
    EXPECT_FALSE(button->dragging);
    EXPECT_FALSE(point->activeSelf());

    // 300 px from the centre is three times the radius, so the vector is cut to length 1 and the
    // point stops at 100.
    TestPointer::move(0, {940, 360});  // beyond the radius
    TestPointer::step();
    // A single Drag this time: the pointer's drag had already begun with the 15 px move, so begin
    // and move no longer fall into one step.
    EXPECT_EQ(Commands(), Strings{"Drag(1.00,0.00)"});
    EXPECT_TRUE(point->activeSelf());
    EXPECT_NEAR(point->GetComponent<ui::Rect>()->anchoredPosition().x, 100.0f, 1e-3f) << "at the rim";

    // The dead zone holds back just the start of a drag. At 5 px the button keeps sending, now
    // with a zero vector.
    TestPointer::move(0, {645, 360});  // back inside once it has been passed
    TestPointer::step();
    EXPECT_EQ(Commands(), Strings{"Drag(0.00,0.00)"});
    EXPECT_FALSE(point->activeSelf()) << "the point hides at a zero vector";
    TestPointer::release(0, {645, 360});
    TestPointer::step();
    EXPECT_EQ(Commands(), Strings{"Release(0.00,0.00)"});
}

TEST_F(ActionButtonTest, NormalisedDragIsTheUnitDirection) {
    ActionButtonUI* button = Button({true, true});
    button->normalizeDragPos = true;
    // The offset (30, 40) has length 50, so the unit vector is (0.6, 0.8). Without normalising it
    // would be (0.3, 0.4).
    Gesture({{670, 400}});
    const Strings got = Commands();
    // Press, two drags from the first move, and the release; got[1] below is the first drag.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1], "Drag(0.60,0.80)");
}

TEST_F(ActionButtonTest, ScaledLengthsFollowTheCanvasScale) {
    // The fixture's canvas is replaced before a button exists, so the new button takes its scale
    // from the new one.
    engine::Object::DestroyImmediate(canvas);
    canvas = MakeHudCanvas(2.0f);
    ActionButtonUI* button = Button({true, true});
    // The pixel lengths are the set lengths times the scale: 100 x 2 = 200 and 20 x 2 = 40.
    EXPECT_FLOAT_EQ(button->dragRadiusScaled(), 200.0f);
    EXPECT_FLOAT_EQ(button->dragDeadzoneRadiusScaled(), 40.0f);
    // Drag offsets are measured in the button's local space: 100 px on a scale-2 canvas are 50 units.
    Gesture({{740, 360}});
    // 50 units over the scaled radius of 200 give 0.25.
    EXPECT_EQ(Commands()[1], "Drag(0.25,0.00)");
}

TEST_F(ActionButtonTest, CancelAreaTurnsDragsAndReleasesIntoCancels) {
    CancelAreaUI* area = CancelArea({0, 300});  // centre at pixel (640, 660), radius 40
    // The area made itself known to battleUI; the test did not assign it.
    EXPECT_EQ(battleUI->cancelArea.get(), area);
    EXPECT_FALSE(area->node().activeSelf()) << "hidden until a cancellable drag moves";
    // 700 - 660 = 40 is exactly the radius, and one pixel more is outside.
    EXPECT_TRUE(battleUI->ChekcCancel({640, 700})) << "the edge counts as inside";
    EXPECT_FALSE(battleUI->ChekcCancel({640, 701}));

    // By position: press, drag and cancel are on, swipe is off.
    ButtonSetup s{true, true, true};
    Button(s);
    TestPointer::press(0, kCentre);
    TestPointer::move(0, {690, 360});
    TestPointer::step();
    EXPECT_TRUE(area->node().activeSelf()) << "shown by the drag move";
    TestPointer::move(0, {640, 660});
    TestPointer::step();
    TestPointer::release(0, {640, 660});
    TestPointer::step();
    // Inside the area the command kind changes but the vector is still sent: 300 px upwards is cut
    // to (0, 1).
    EXPECT_EQ(Commands(), (Strings{"Press(0.00,0.00)", "Drag(0.50,0.00)", "Drag(0.50,0.00)",
                                   "CancelDrag(0.00,1.00)", "CancelRelease(0.00,1.00)"}));
    EXPECT_FALSE(area->node().activeSelf()) << "hidden at drag end";

    // The flags reset after the gesture: a plain tap is a plain release.
    Gesture({});
    // The same button is used again on purpose, to show that no cancel state is left over.
    EXPECT_EQ(Commands(), (Strings{"Press(0.00,0.00)", "Release(0.00,0.00)"}));
}

TEST_F(ActionButtonTest, DragOnlyButtonPassesTheDeadZoneAnewAfterEachDrag) {
    Button({false, true});
    // This first drag goes 100 px, well past the dead zone, and so sets the flag that must be
    // cleared at its end.
    Gesture({{740, 360}});
    TakeCommands();
    TestPointer::press(0, kCentre);
    TestPointer::move(0, {655, 360});  // inside the dead zone
    TestPointer::step();
    // The 15 px move starts a drag, which for this setup sends the press, but it is too short for
    // a Drag command.
    EXPECT_EQ(Commands(), Strings{"Press(0.00,0.00)"}) << "the last drag's flag does not leak into this one";
}

TEST_F(ActionButtonTest, FlickTimeIsStrictAndDistanceInclusive) {
    struct Case {
        const char* name;
        // Length of the frame between drag begin and release, which is the time the button
        // measures.
        float seconds;
        float pixels;
        bool flick;
    };
    // Powers of two keep the manual clock exact: the swipe time is 0.25 s, the distance 30 px.
    const std::vector<Case> cases = {
        {"exactly the swipe time", 0.25f, 40.0f, false},
        {"quicker than the swipe time", 0.125f, 40.0f, true},
        {"exactly the swipe distance", 0.125f, 30.0f, true},
        {"shorter than the swipe distance", 0.125f, 29.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Swipe is the fourth switch. The Attack type differs from the Ultra type set below, so
        // the last command shows whether the gesture was taken as a flick.
        ButtonSetup s{true, true, false, true, Type::Attack};
        ActionButtonUI* button = Button(s);
        button->swipeTime = 0.25f;
        button->swipeDistance = 30.0f;
        button->swipeButtonType = Type::Ultra;
        button->swipeButtonIndex = 7;
        TestPointer::press(0, kCentre);
        TestPointer::move(0, {640 + c.pixels, 360});
        // With a step of 0.25 s the measured time equals the swipe time, and since the limit is
        // strict that is no flick.
        TestPointer::step(c.seconds);  // drag begins at the start of this frame
        TestPointer::release(0, {640 + c.pixels, 360});
        TestPointer::step();
        std::vector<InputCommand> got = TakeCommands();
        // The empty check comes first, as back() on an empty vector is undefined.
        const bool flicked = !got.empty() && got.back().btn == Type::Ultra;
        EXPECT_EQ(flicked, c.flick);
        if (flicked) {
            EXPECT_EQ(got.back().cmd, InputCommand::CommandType::Release);
            EXPECT_EQ(got.back().index, 7);
        }
        engine::Object::DestroyImmediate(&button->node());
    }
}

TEST_F(ActionButtonTest, MoveStickDirectionFeedsDefaultDirectionSkills) {
    // The stick is centred at pixel (240, 360) and the skill at (1040, 360), far enough apart that
    // their 200 px squares do not overlap.
    ActionButtonUI* stick = Button({true, true, false, false, Type::Move}, {-400, 0});
    ActionButtonUI* skill = Button({true, false}, {400, 0});
    // With this variable true, a press without a drag carries the stick's direction instead of
    // zero.
    skill->variables->hasDefaultDirection = std::make_shared<Struct<bool>::Const>(true);

    TestPointer::press(0, {1040, 360});
    TestPointer::release(0, {1040, 360});
    TestPointer::step();
    EXPECT_EQ(Commands()[0], "Press(0.00,0.00)") << "stick never touched";

    TestPointer::press(0, {240, 360});
    // 100 px upwards is the full radius, so the stick's direction becomes (0, 1).
    TestPointer::move(0, {240, 460});
    TestPointer::step();
    TestPointer::release(0, {240, 460});
    TestPointer::step();
    // Checked after the release: letting go of the stick does not clear the direction.
    EXPECT_NEAR(battleUI->moveDirection.y, 1.0f, 1e-5f);
    // Drops the stick's own commands, so the next check sees those of the skill alone.
    TakeCommands();
    TestPointer::press(0, {1040, 360});
    TestPointer::release(0, {1040, 360});
    TestPointer::step();
    EXPECT_EQ(Commands(), (Strings{"Press(0.00,1.00)", "Release(0.00,1.00)"})) << "the last stick direction";
    (void)stick;
}

TEST_F(ActionButtonTest, DragVectorTurnsWithTheCameraYaw) {
    // The second vector holds Euler angles: the pitch of 90 looks straight down, and the yaw of 90
    // is what turns the drag.
    MakeMainCamera({0, 10, 0}, {90, 90, 0});
    Button({true, true});
    Gesture({{690, 360}});
    const Strings got = Commands();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1], "Drag(0.00,0.50)") << "(0.5, 0) counter-clockwise by 90 degrees";
}

TEST_F(ActionButtonTest, DisabledControlSendsNothingButTheStickStillSteers) {
    // Holds back the commands, but battleUI still gets the direction: 50 px over the radius of 100
    // gives 0.5.
    GameManager::set_disableControl(true);
    Button({true, true, false, false, Type::Move});
    Gesture({{640, 410}});
    EXPECT_TRUE(Commands().empty());
    EXPECT_NEAR(battleUI->moveDirection.y, 0.5f, 1e-5f);
}

TEST_F(ActionButtonTest, ChargeBarAndCount) {
    struct Case {
        float value, max;
        float fill;
        bool countShown;
        const char* label;
    };
    // With a maximum above 1 the bar shows the fraction and the label the whole part: 2.5 gives
    // 0.5 and "2". A full 3 of 3 shows 1 instead of 0, and 12 shows "+" in place of two digits.
    // With a maximum of 1 the value itself fills the bar and the count is hidden.
    const std::vector<Case> cases = {
        {2.5f, 3.0f, 0.5f, true, "2"},
        {3.0f, 3.0f, 1.0f, true, "3"},
        {12.0f, 20.0f, 0.0f, true, "+"},
        {0.25f, 1.0f, 0.25f, false, nullptr},
    };
    ActionButtonUI* button = Button({true, false});
    auto* bar = MakeChild(canvas, "Bar", {}, {10, 10}, [](Node& n) { n.AddComponent<ui::Image>(); });
    auto* group = MakeChild(canvas, "Count", {}, {10, 10});
    auto* label = MakeChild(group, "Label", {}, {10, 10}, [](Node& n) { n.AddComponent<ui::Text>(); });
    button->barImage = bar->GetComponent<ui::Image>();
    button->barCountGroup = group;
    button->barCountLabel = label->GetComponent<ui::Text>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The sources are constants, so each case replaces the object and then asks for the update
        // itself.
        button->variables->barValue = std::make_shared<Struct<float>::Const>(c.value);
        button->variables->barMax = std::make_shared<Struct<float>::Const>(c.max);
        button->UpdateBarValue();
        EXPECT_FLOAT_EQ(bar->GetComponent<ui::Image>()->fillAmount(), c.fill);
        EXPECT_EQ(group->activeSelf(), c.countShown);
        // The last case has no label to compare, because its count group is hidden.
        if (c.label != nullptr) {
            EXPECT_EQ(label->GetComponent<ui::Text>()->text(), c.label);
        }
    }
    // A negative count is shown as zero, not with a minus sign.
    EXPECT_EQ(ActionButtonUI::GetNumberLabel(-3), "0");
}

TEST_F(ActionButtonTest, ReadyEffectPlaysOnlyWhenTheActionBecomesAvailable) {
    ActionButtonUI* button = Button({true, false});
    Node* ready = MakeChild(canvas, "Ready", {}, {10, 10});
    Node* fx = MakeChild(ready, "FX", {}, {10, 10}, [](Node& n) { n.AddComponent<EffectPlayer>(); });
    button->skillReady = ready;
    // Unavailable before OnEnable, so that the later switch to true is a real change.
    button->variables->available = std::make_shared<Struct<bool>::Const>(false);
    // Repeated because skillReady was assigned after the button had been created.
    button->OnEnable();
    EXPECT_FALSE(fx->activeSelf()) << "hidden at enable";
    button->UpdateBarValue();
    EXPECT_FALSE(fx->activeSelf());
    button->variables->available = std::make_shared<Struct<bool>::Const>(true);
    button->UpdateBarValue();
    EXPECT_TRUE(fx->activeSelf()) << "played on the change to available";
    // Hidden by hand: if the effect were played again, the node would become active and the last
    // check would fail.
    fx->SetActive(false);
    button->UpdateBarValue();
    EXPECT_FALSE(fx->activeSelf()) << "not played again while it stays available";
}

}  // namespace
