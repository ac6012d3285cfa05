/*
 * Drives the input router with simulated pointers and checks which node is hit and which events
 * reach it, in which order. TestPointer gives a press, move or release for a pointer id, and step
 * runs a frame in which the router deals with them. Recorders write "Node:Event" lines into one
 * log shared by the whole test, which Take empties. The tests go from plain hit testing through
 * bubbling, drags and clicks to handlers that vanish, throw or are cancelled in the middle of a
 * gesture.
 */
#include "engine/ui/input_router.h"
#include "engine/exception.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_clip.h"
#include "engine/ui/test_pointer.h"
#include "support/ui_fixture.h"

namespace {

using engine::Node;
using engine::Vector2;
using ui::PointerEventKind;
using ui::TestPointer;
using uitest::Events;
using uitest::Recorder;

class InputRouterTest : public uitest::UiTest {
protected:
    // The base set-up runs first so that the fixture is ready when the canvas is made.
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
    }
    // A 100 x 100 image centred at pixel (640 + x, 360 + y) with a recorder.
    Recorder* Control(Node* parent, const std::string& name, Vector2 pos = {}) {
        return MakeImage(parent, name, pos, {100, 100})->AddComponent<Recorder>();
    }
    // Press and release fall into the same frame here, and still yield a full down, up and click.
    void Tap(Vector2 at) {
        TestPointer::press(0, at);
        TestPointer::release(0, at);
        TestPointer::step();
    }
    // Swapping the shared log with an empty list means that the next check sees just the events
    // since this one.
    std::vector<std::string> Take() {
        std::vector<std::string> e;
        e.swap(Events());
        return e;
    }
    Node* canvas = nullptr;
    // The middle of the fixture's 1280 x 720 screen, where a control made without an offset sits.
    const Vector2 centre{640, 360};
};

using Strings = std::vector<std::string>;

TEST_F(InputRouterTest, HitTestFollowsDrawOrderInReverse) {
    Node* bottom = MakeImage(canvas, "Bottom", {}, {100, 100});
    Node* top = MakeImage(canvas, "Top", {}, {100, 100});
    EXPECT_EQ(TestPointer::hit_test(centre), "Canvas/Top");
    // Moving Top to first place makes it draw before Bottom, so Bottom now lies over it and takes
    // the hit.
    top->GetComponent<ui::Rect>()->SetAsFirstSibling();
    EXPECT_EQ(TestPointer::hit_test(centre), "Canvas/Bottom");
    // A child draws after its parent, so it is hit first.
    MakeImage(bottom, "Child", {}, {20, 20});
    EXPECT_EQ(TestPointer::hit_test(centre), "Canvas/Bottom/Child");
    // A canvas of a higher sorting order is tested first, whatever its creation order.
    Node* overlay = MakeCanvas("Overlay", 5);
    MakeImage(overlay, "Cover", {}, {10, 10});
    EXPECT_EQ(TestPointer::hit_test(centre), "Overlay/Cover");
    // An order of -1 puts the overlay below the first canvas, so its image is now covered.
    overlay->GetComponent<ui::Canvas>()->sortingOrder = -1;
    EXPECT_EQ(TestPointer::hit_test(centre), "Canvas/Bottom/Child");
    // Ties of sorting order: the canvas created first is tested first.
    overlay->GetComponent<ui::Canvas>()->sortingOrder = 0;
    EXPECT_EQ(TestPointer::hit_test(centre), "Canvas/Bottom/Child");
    // Nothing is drawn in the screen corner. The canvas node itself is no target, so the path is
    // empty.
    EXPECT_EQ(TestPointer::hit_test({0, 0}), "");
}

TEST_F(InputRouterTest, CandidatesMustBeLiveTargetsInsideTheirClipAndGroups) {
    Node* under = MakeImage(canvas, "Under", {}, {200, 200});
    Node* over = MakeImage(canvas, "Over", {}, {100, 100});
    auto* image = over->GetComponent<ui::Image>();
    struct Case {
        const char* name;
        // Each case breaks one condition and then restores it, so the next one starts from the
        // same scene. The removal of the group is immediate because the next hit test comes
        // without a frame in between.
        std::function<void()> apply, undo;
    };
    const std::vector<Case> cases = {
        {"not a hit target", [&] { image->raycastTarget = false; }, [&] { image->raycastTarget = true; }},
        {"disabled", [&] { image->set_enabled(false); }, [&] { image->set_enabled(true); }},
        {"inactive", [&] { over->SetActive(false); }, [&] { over->SetActive(true); }},
        {"group lets hits pass", [&] { over->AddComponent<ui::CanvasGroup>()->blocksRaycasts = false; },
         [&] { engine::Object::DestroyImmediate(over->GetComponent<ui::CanvasGroup>()); }},
        {"world canvas", [&] { canvas->GetComponent<ui::Canvas>()->renderMode = ui::RenderMode::WorldSpace; },
         [&] { canvas->GetComponent<ui::Canvas>()->renderMode = ui::RenderMode::ScreenSpace; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Before each change the upper image must be hit again, which proves that the previous
        // undo worked.
        EXPECT_EQ(TestPointer::hit_test(centre), "Canvas/Over");
        c.apply();
        // The world canvas case takes away Under along with Over, since both belong to that
        // canvas, so nothing is left to hit. The name is wrapped in a string to compare text and
        // not addresses.
        EXPECT_EQ(TestPointer::hit_test(centre), c.name == std::string("world canvas") ? "" : "Canvas/Under");
        c.undo();
    }
    // A graphic under a clip is hit only inside the clip.
    Node* viewport = MakeRect(canvas, "Viewport", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {40, 40});
    viewport->AddComponent<ui::RectClip>();
    MakeImage(viewport, "Row", {}, {300, 10});
    EXPECT_EQ(TestPointer::hit_test(centre), "Canvas/Viewport/Row");
    // At x 700 the row, which spans 490 to 790, would be hit, but the clip ends at 660. Over ends
    // at 690, so the hit falls through to Under, which reaches 740.
    EXPECT_EQ(TestPointer::hit_test({640 + 60, 360}), "Canvas/Under");
    (void)under;
}

TEST_F(InputRouterTest, EventsBubbleToTheFirstNodeThatHandlesThem) {
    Recorder* panel = Control(canvas, "Panel");
    // A recorder takes just the kinds listed here and lets others go on up to its ancestors. This
    // splits a gesture between the panel and the button inside it.
    panel->kinds = {PointerEventKind::BeginDrag, PointerEventKind::Drag, PointerEventKind::EndDrag};
    Recorder* button = MakeImage(&panel->node(), "Button", {}, {50, 50})->AddComponent<Recorder>();
    button->kinds = {PointerEventKind::Down, PointerEventKind::Up, PointerEventKind::Click};
    MakeImage(&button->node(), "Label", {}, {20, 20});  // hit first, handles nothing
    Tap(centre);
    EXPECT_EQ(Take(), (Strings{"Button:Down", "Button:Up", "Button:Click"}));
    // A drag goes to the panel; the button's press ends when the drag begins, without a click.
    TestPointer::press(0, centre);
    // The first move passes the threshold and so brings both the begin and a first drag event; the
    // second adds another drag. Moves within one frame are delivered one by one, not merged into
    // the last.
    TestPointer::move(0, centre + Vector2(30, 0));
    TestPointer::move(0, centre + Vector2(40, 0));
    TestPointer::release(0, centre + Vector2(40, 0));
    TestPointer::step();
    EXPECT_EQ(Take(), (Strings{"Button:Down", "Button:Up", "Panel:BeginDrag", "Panel:Drag", "Panel:Drag",
                               "Panel:EndDrag"}));
}

TEST_F(InputRouterTest, DragBeginsAtTheThresholdAndKeepsItsTarget) {
    Recorder* stick = Control(canvas, "Stick");
    // The threshold belongs to the router instance, so it holds for every pointer.
    ui::InputRouter::Instance().dragThreshold = 10.0f;
    TestPointer::press(3, centre);
    // The squared distance is 36 + 62.41 = 98.41, still short of 100, so the press goes on without
    // a drag.
    TestPointer::move(3, centre + Vector2(6, 7.9f));  // 9.99 pixels away
    TestPointer::step();
    EXPECT_EQ(Take(), (Strings{"Stick:Down"}));
    // 36 + 64 = 100 meets the threshold, and a distance equal to it is enough to begin.
    TestPointer::move(3, centre + Vector2(6, 8));  // exactly 10
    TestPointer::step();
    EXPECT_EQ(Take(), (Strings{"Stick:BeginDrag", "Stick:Drag"}));
    EXPECT_TRUE(ui::InputRouter::Instance().IsDragging(3));
    // Far outside the control: still its drag, its up, and no click.
    TestPointer::move(3, {10, 10});
    TestPointer::release(3, {10, 10});
    TestPointer::step();
    // One node handles both press and drag here, so its up waits for the release and comes before
    // the end of the drag. With separate handlers, as in the test above, the up comes when the
    // drag begins.
    EXPECT_EQ(Take(), (Strings{"Stick:Drag", "Stick:Up", "Stick:EndDrag"}));
    // The last event received is the end of the drag. It still reports dragging as true and keeps
    // the original press point, although the router has let go of the pointer by the time the test
    // looks.
    const ui::PointerEventData& last = stick->received.back();
    EXPECT_EQ(last.pointerId, 3);
    EXPECT_EQ(last.position, Vector2(10, 10));
    EXPECT_EQ(last.pressPosition, centre);
    EXPECT_TRUE(last.dragging);
    EXPECT_FALSE(ui::InputRouter::Instance().IsPointerDown(3));
}

TEST_F(InputRouterTest, ClickOnlyOverThePressedNode) {
    Control(canvas, "A", {-100, 0});
    Control(canvas, "B", {100, 0});
    // The pointer travels up to 200 pixels in this test; with a lower threshold that would become
    // a drag and rule out the click.
    ui::InputRouter::Instance().dragThreshold = 1000.0f;
    TestPointer::press(0, centre + Vector2(-100, 0));
    // The up goes to A, which took the press, and not to B under the pointer. As the release is
    // not over A, there is no click.
    TestPointer::release(0, centre + Vector2(100, 0));
    TestPointer::step();
    EXPECT_EQ(Take(), (Strings{"A:Down", "A:Up"}));
    TestPointer::press(0, centre + Vector2(-100, 0));
    TestPointer::move(0, centre + Vector2(100, 0));
    // Where the pointer went in between does not matter. A spans 50 pixels to each side of -100,
    // so -90 is over it and the click counts.
    TestPointer::release(0, centre + Vector2(-90, 0));  // back over A
    TestPointer::step();
    EXPECT_EQ(Take(), (Strings{"A:Down", "A:Up", "A:Click"}));
}

TEST_F(InputRouterTest, PointersAreIndependent) {
    Control(canvas, "Left", {-200, 0});
    Control(canvas, "Right", {200, 0});
    // Two pointers are down at once, each tied to its own control. The release of the first must
    // leave the press of the second alone, and the log keeps the order in which the input was
    // given.
    TestPointer::press(0, centre + Vector2(-200, 0));
    TestPointer::press(1, centre + Vector2(200, 0));
    TestPointer::release(0, centre + Vector2(-200, 0));
    TestPointer::step();
    TestPointer::release(1, centre + Vector2(200, 0));
    TestPointer::step();
    EXPECT_EQ(Take(),
              (Strings{"Left:Down", "Right:Down", "Left:Up", "Left:Click", "Right:Up", "Right:Click"}));
}

// One way for a control to drop out of its own gesture: the event that triggers it, what the
// handler does, and the log expected up to and including that event.
struct MidGesture {
    const char* name;
    PointerEventKind when;
    int action;  // 0 disable the handler, 1 deactivate the node, 2 destroy the node now, 3 destroy at frame
                 // end
    std::vector<std::string> events;
};

class InputRouterMidGesture : public InputRouterTest, public ::testing::WithParamInterface<MidGesture> {};

// A handler that disables, deactivates or destroys its own control in the middle of a gesture:
// the control gets nothing more of that gesture, and nothing touches freed memory.
TEST_P(InputRouterMidGesture, ControlGetsNothingMore) {
    const MidGesture& c = GetParam();
    Recorder* r = Control(canvas, "Control");
    r->react = [&c](Recorder& self, PointerEventKind kind, const ui::PointerEventData&) {
        // The recorder logs an event before it calls this function, so the triggering event itself
        // appears in the expected list.
        if (kind != c.when) return;
        switch (c.action) {
            case 0:
                self.set_enabled(false);
                break;
            case 1:
                self.node().SetActive(false);
                break;
            case 2:
                // This destroys the recorder whose handler is running, so nothing after the call
                // may use self.
                engine::Object::DestroyImmediate(&self.node());
                break;
            default:
                // The node stays until the end of the frame, yet the moves handled in the same
                // frame must already pass it by.
                engine::Object::Destroy(&self.node());
                break;
        }
    };
    // Undisturbed, this gesture gives Down, BeginDrag and two Drags in the first frame, then Drag,
    // Up and EndDrag in the second. Each case cuts that list off at some point.
    TestPointer::press(0, centre);
    TestPointer::move(0, centre + Vector2(20, 0));
    TestPointer::move(0, centre + Vector2(25, 0));
    TestPointer::step();
    TestPointer::move(0, centre);
    TestPointer::release(0, centre);
    TestPointer::step();
    EXPECT_EQ(Take(), c.events);
}

// In the last case all three moves have been delivered before the handler acts on the up, so the
// one event missing is the EndDrag that would follow it.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputRouterMidGesture,
    ::testing::Values(MidGesture{"disabled_on_down", PointerEventKind::Down, 0, {"Control:Down"}},
                      MidGesture{"deactivated_on_begin_drag",
                                 PointerEventKind::BeginDrag,
                                 1,
                                 {"Control:Down", "Control:BeginDrag"}},
                      MidGesture{"destroyed_now_on_drag",
                                 PointerEventKind::Drag,
                                 2,
                                 {"Control:Down", "Control:BeginDrag", "Control:Drag"}},
                      MidGesture{
                          "destroyed_at_frame_end_on_down", PointerEventKind::Down, 3, {"Control:Down"}},
                      MidGesture{"deactivated_on_up",
                                 PointerEventKind::Up,
                                 1,
                                 {"Control:Down", "Control:BeginDrag", "Control:Drag", "Control:Drag",
                                  "Control:Drag", "Control:Up"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputRouterTest, ControlReenabledDuringTheGestureStaysOutOfIt) {
    Recorder* r = Control(canvas, "Control");
    TestPointer::press(0, centre);
    TestPointer::step();
    r->set_enabled(false);
    // This frame runs while the control is disabled, so the router meets a target that has dropped
    // out. Enabling it again must not bring it back: neither up nor click follows.
    TestPointer::step();
    r->set_enabled(true);
    TestPointer::release(0, centre);
    TestPointer::step();
    EXPECT_EQ(Take(), (Strings{"Control:Down"}));
}

TEST_F(InputRouterTest, InteractableOffStopsButtonsButNotRawHandlers) {
    Node* node = MakeImage(canvas, "Skill", {}, {100, 100});
    auto* button = node->AddComponent<ui::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Tap(centre);
    EXPECT_EQ(clicks, 1);
    // The group sits on the button's own node, and that is enough to switch the button off.
    node->AddComponent<ui::CanvasGroup>()->interactable = false;
    Tap(centre);
    EXPECT_EQ(clicks, 1);
    // The button still takes the event, so it does not bubble to a handler above.
    Recorder* above = canvas->AddComponent<Recorder>();
    Tap(centre);
    EXPECT_TRUE(above->received.empty());
    // A raw handler under a group that is not interactable still gets its events.
    Recorder* raw = Control(node, "Raw");
    Tap(centre);
    EXPECT_EQ(raw->received.size(), 3u);
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputRouterTest, HandlerExceptionsAreLoggedAndTheGestureGoesOn) {
    Recorder* r = Control(canvas, "Control");
    r->react = [](Recorder&, PointerEventKind kind, const ui::PointerEventData&) {
        // The throw happens inside the router's call. It must be caught there and logged, or the
        // up and click would not arrive.
        if (kind == PointerEventKind::Down) throw engine::InvalidOperationException("broken handler");
    };
    Tap(centre);
    EXPECT_EQ(Take(), (Strings{"Control:Down", "Control:Up", "Control:Click"}));
    EXPECT_TRUE(log_.Has(engine::LogType::Exception, "broken handler"));
}

TEST_F(InputRouterTest, CancelEndsGesturesWithoutAClick) {
    Control(canvas, "Control");
    TestPointer::press(0, centre);
    TestPointer::move(0, centre + Vector2(50, 0));
    TestPointer::step();
    // Cancelling closes the gesture in the same order as a release, up first and then the end of
    // the drag, so a handler that cleans up on those events needs no special case.
    ui::InputRouter::Instance().CancelAll();
    TestPointer::step();
    EXPECT_EQ(Take(), (Strings{"Control:Down", "Control:BeginDrag", "Control:Drag", "Control:Up",
                               "Control:EndDrag"}));
}

TEST_F(InputRouterTest, ScreenPointIsTheRectangleCentre) {
    // With anchors and pivot at (0, 0) the rectangle covers 30 to 50 by 40 to 60 pixels, whose
    // centre is (40, 50).
    Node* n = MakeRect(canvas, "Corner", {0, 0}, {0, 0}, {30, 40}, {20, 20}, {0, 0});
    EXPECT_EQ(TestPointer::screen_point(*n), Vector2(40, 50));
}

}  // namespace
