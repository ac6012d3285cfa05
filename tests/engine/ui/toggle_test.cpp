/*
 * Checks how toggles behave alone and in a group: which one stays on, which change events fire and
 * in what order, and how clicks, disabling and re-entrant handlers play in. The fixture puts one
 * group on the canvas, and Add makes toggles that join it and log their changes as "A+" or "A-".
 * Clicks go through TestPointer, where press and release take effect at the next step.
 */
#include "engine/ui/toggle.h"

#include <gtest/gtest.h>

#include "engine/ui/test_pointer.h"
#include "support/ui_fixture.h"

namespace {

using ui::Toggle;
using ui::ToggleGroup;

class ToggleTest : public uitest::UiTest {
protected:
    void SetUp() override {
        // Must come first, since it resets the engine in which the canvas is then built.
        UiTest::SetUp();
        canvas = MakeCanvas();
        group = canvas->AddComponent<ToggleGroup>();
    }
    Toggle* Add(const std::string& name, float x, bool on = false) {
        engine::Node* n = MakeImage(canvas, name, {x, 0}, {50, 50});
        Toggle* t = n->AddComponent<Toggle>();
        // The starting state is set before the listener is attached, so it leaves no entry in
        // changes. Joining the group comes last, so events it causes are logged.
        t->SetIsOnWithoutNotify(on);
        // The name is captured by value because the parameter may be gone when the toggle changes.
        t->onValueChanged.AddListener([this, name](bool v) { changes.push_back(name + (v ? "+" : "-")); });
        t->set_group(group);
        return t;
    }
    engine::Node* canvas = nullptr;
    ToggleGroup* group = nullptr;
    std::vector<std::string> changes;
};

TEST_F(ToggleTest, OneOnInAGroupAndChangesOnlyOnAChange) {
    Toggle* a = Add("A", -100, true);
    Toggle* b = Add("B", 0);
    Toggle* c = Add("C", 100);
    b->set_isOn(true);
    // The toggle being replaced reports first, then the new one.
    EXPECT_EQ(changes, (std::vector<std::string>{"A-", "B+"}));
    changes.clear();
    b->set_isOn(true);   // no change, no event
    b->set_isOn(false);  // the last one on stays on
    EXPECT_TRUE(b->isOn());
    EXPECT_TRUE(changes.empty());
    group->allowSwitchOff = true;
    b->set_isOn(false);
    EXPECT_EQ(changes, (std::vector<std::string>{"B-"}));
    EXPECT_FALSE(group->AnyTogglesOn());
    group->allowSwitchOff = false;
    // Nothing is on at this point and switching off is no longer allowed, so the group turns one
    // on: A, the first to join.
    group->EnsureValidState();
    EXPECT_EQ(group->GetFirstActiveToggle(), a);
    EXPECT_EQ(group->ActiveToggles(), (std::vector<Toggle*>{a}));
    // Clicks flip through the same path; an off toggle of another group is unaffected.
    ui::TestPointer::press(0, {740, 360});
    // (740, 360) is the middle of C: the screen centre at x 640 plus its offset of 100.
    ui::TestPointer::release(0, {740, 360});
    ui::TestPointer::step();
    EXPECT_TRUE(c->isOn());
    EXPECT_FALSE(a->isOn());
}

TEST_F(ToggleTest, GroupSetAtRunTimeAndDisabledToggles) {
    Toggle* a = Add("A", -100, true);
    engine::Node* other = MakeRect(canvas, "Other", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {1, 1});
    ToggleGroup* second = other->AddComponent<ToggleGroup>();
    Toggle* b = Add("B", 0);
    b->set_group(second);
    b->set_isOn(true);
    EXPECT_TRUE(a->isOn());  // another group
    b->set_group(group);     // joining while on turns the group's others off
    EXPECT_FALSE(a->isOn());
    EXPECT_EQ(changes.back(), "A-");
    // A disabled toggle leaves its group and is not turned off by it.
    b->set_enabled(false);
    a->set_isOn(true);
    // B left the group when it was disabled, so A going on does not reach it and two toggles are
    // on.
    EXPECT_TRUE(b->isOn());
}

TEST_F(ToggleTest, HandlerThatRewritesItsToggleReachesAFixedPoint) {
    Toggle* a = Add("A", -100);
    // Without this the group would keep A on as its last toggle, and the handler's refusal would
    // have no effect.
    group->allowSwitchOff = true;
    int calls = 0;
    // A handler that refuses to be switched on.
    a->onValueChanged.AddListener([&](bool on) {
        ++calls;
        // Setting the value here calls the handler again from inside the first call. The second
        // call gets false and writes nothing, so it ends after two calls.
        if (on) a->set_isOn(false);
    });
    a->set_isOn(true);
    EXPECT_FALSE(a->isOn());
    EXPECT_EQ(calls, 2);
}

TEST_F(ToggleTest, NotInteractableIgnoresClicks) {
    Toggle* a = Add("A", 0);
    // With none on allowed, the group has no reason of its own to turn A on, so isOn shows the
    // effect of the click alone.
    group->allowSwitchOff = true;
    a->interactable = false;
    ui::TestPointer::press(0, {640, 360});
    ui::TestPointer::release(0, {640, 360});
    ui::TestPointer::step();
    EXPECT_FALSE(a->isOn());
}

}  // namespace
