/*
 * Puts the engine into a known state around each UI test, builds canvases, rectangles and images
 * in a few calls, and logs pointer events. MakeImage builds on MakeRect, which needs a parent,
 * usually a node from MakeCanvas. Recorders append to one process-wide event list, which SetUp
 * empties before each test.
 */
#include "ui_fixture.h"

#include <algorithm>

#include "engine/resources.h"
#include "engine/ui/input_router.h"

namespace uitest {

void UiTest::SetUp() {
    engine::PlayerLoop::Reset();
    engine::Time::UseManualClock(true);
    // Tests rely on this size for pointer positions, since the screen centre is (640, 360). A test
    // may change it, because the next SetUp sets it again.
    engine::Screen::SetResolution(1280, 720);
    engine::Resources::SetRoot({});
    Events().clear();
}

void UiTest::TearDown() {
    engine::PlayerLoop::Reset();
    // A test may have pointed the root at a temporary directory local to its body, which is gone
    // by now.
    engine::Resources::SetRoot({});
}

engine::Node* UiTest::MakeCanvas(const std::string& name, int sortingOrder) {
    engine::Node* node = engine::Node::Create(name);
    node->AddComponent<ui::Rect>();
    auto* canvas = node->AddComponent<ui::Canvas>();
    canvas->sortingOrder = sortingOrder;
    return node;
}

engine::Node* UiTest::MakeRect(engine::Node* parent, const std::string& name, engine::Vector2 anchorMin,
                               engine::Vector2 anchorMax, engine::Vector2 pos, engine::Vector2 size,
                               engine::Vector2 pivot) {
    engine::Node* node = engine::Node::Create(name, parent);
    auto* rect = node->AddComponent<ui::Rect>();
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
    rect->set_pivot(pivot);
    rect->set_sizeDelta(size);
    rect->set_anchoredPosition(pos);
    return node;
}

engine::Node* UiTest::MakeImage(engine::Node* parent, const std::string& name, engine::Vector2 pos,
                                engine::Vector2 size) {
    // The default centre pivot applies: pos (100, 0) and size 50 x 50 on a 1280 x 720 canvas cover
    // x 715..765 and y 335..385.
    engine::Node* node = MakeRect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    node->AddComponent<ui::Image>();
    return node;
}

std::vector<std::string>& Events() {
    // Created on the first call and kept until the process ends, so returned references stay valid
    // across tests.
    static std::vector<std::string> events;
    return events;
}

const char* KindName(ui::PointerEventKind kind) {
    // Indexed by the enum's value, so the names must stay in the enum's order and a new kind needs
    // its entry here.
    static const char* const names[] = {"Down", "Up", "Click", "BeginDrag", "Drag", "EndDrag"};
    return names[static_cast<int>(kind)];
}

bool Recorder::HandlesPointer(ui::PointerEventKind kind) const {
    // With an empty kinds list the recorder takes no events.
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

void Recorder::Record(ui::PointerEventKind kind, const ui::PointerEventData& data) {
    Events().push_back(node().name() + ":" + KindName(kind));
    received.push_back(data);
    // Runs last, so the event is already in both logs when the callback changes the tree. An empty
    // std::function would throw if called, hence the test.
    if (react) react(*this, kind, data);
}

}  // namespace uitest
