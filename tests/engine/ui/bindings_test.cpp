/*
 * Reads lists of bindings from JSON, invokes them and checks which methods ran with which
 * arguments. A binding names a target object, a method and optionally an argument; the receiver
 * component records its calls as text, so a test compares one list of strings. The fixture's
 * reader turns "$ref" numbers into the receiver or the canvas node. Bindings are run directly,
 * through a toggle, through pointer events and through a button.
 */
#include "engine/ui/bindings.h"
#include "engine/exception.h"

#include <gtest/gtest.h>

#include "engine/serializer.h"
#include "engine/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/pointer_bindings.h"
#include "engine/ui/test_pointer.h"
#include "engine/ui/toggle.h"
#include "support/ui_fixture.h"

namespace {

// A component with one bindable method of each kind.
class Receiver : public engine::Component {
public:
    // The calls in the order they arrived; tests clear it between steps to look at one step alone.
    std::vector<std::string> calls;
    void Plain() { calls.push_back("plain"); }
    void Flag(bool b) { calls.push_back(b ? "true" : "false"); }
    void Count(int i) { calls.push_back(std::to_string(i)); }
    // std::to_string prints six decimals, so 0.5 is recorded as "0.500000".
    void Amount(float f) { calls.push_back(std::to_string(f)); }
    void Say(const std::string& s) { calls.push_back(s); }
    void Take(engine::Node* n) { calls.push_back(n != nullptr ? n->name() : "null"); }
    void Drag(const ui::PointerEventData& d) {
        // The cast drops the fraction, so the record is a whole number such as "drag 700".
        calls.push_back("drag " + std::to_string(static_cast<int>(d.position.x)));
    }
    void Fail() { throw engine::InvalidOperationException("binding failed"); }
    // Destroys the node that owns this component, and so the receiver too: the fixture's `target`
    // must not be used after this has run.
    void Vanish() { engine::Object::DestroyImmediate(&node()); }
};

FRAY_REGISTER_TYPE(Receiver, "Test.Receiver", "Test/Receiver");
// Makes the method available to bindings under its own name, which is the text the JSON gives as
// "method".
FRAY_BINDABLE(Receiver, Plain);
FRAY_BINDABLE(Receiver, Flag);
FRAY_BINDABLE(Receiver, Count);
FRAY_BINDABLE(Receiver, Amount);
FRAY_BINDABLE(Receiver, Say);
FRAY_BINDABLE(Receiver, Take);
FRAY_BINDABLE(Receiver, Drag);
FRAY_BINDABLE(Receiver, Fail);
FRAY_BINDABLE(Receiver, Vanish);

class BindingsTest : public uitest::UiTest {
protected:
    // The receiver sits on a child of the canvas, so it can be destroyed while the canvas node
    // lives on.
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        target = engine::Node::Create("Target", canvas)->AddComponent<Receiver>();
    }
    // Reads `json` (bindings whose target is $ref 1 = the receiver, $ref 2 = the canvas node).
    std::vector<ui::Binding> Read(const std::string& json) {
        engine::ReadOptions options;
        // Number 1 gives the receiver, 2 the canvas node, and other numbers null. The cast gives
        // both branches of the conditional the common type Object*.
        options.resolveRef = [this](const nlohmann::json& ref, std::string&) -> engine::Object* {
            const int id = ref.at("$ref").get<int>();
            return id == 1 ? static_cast<engine::Object*>(target) : id == 2 ? canvas : nullptr;
        };
        std::vector<ui::Binding> bindings;
        // The list is the whole document rather than a field of an object, so it is visited as a
        // bare value.
        engine::ReadValue(nlohmann::json::parse(json), "test", "", options,
                          [&](engine::FieldVisitor& v) { v.Value(bindings); });
        return bindings;
    }
    engine::Node* canvas = nullptr;
    Receiver* target = nullptr;
};

TEST_F(BindingsTest, MethodsReceiveTheirAuthoredArguments) {
    // The last entry has no argument and no event supplies one, so Count receives 0.
    const auto bindings = Read(R"([
        {"target": {"$ref": 1}, "method": "Plain"},
        {"target": {"$ref": 1}, "method": "Flag", "arg": true},
        {"target": {"$ref": 1}, "method": "Count", "arg": -4},
        {"target": {"$ref": 1}, "method": "Amount", "arg": 0.5},
        {"target": {"$ref": 1}, "method": "Say", "arg": "hi"},
        {"target": {"$ref": 1}, "method": "Take", "arg": {"$ref": 2}},
        {"target": {"$ref": 1}, "method": "Count"}])");
    ui::InvokeBindings(bindings);
    EXPECT_EQ(target->calls,
              (std::vector<std::string>{"plain", "true", "-4", "0.500000", "hi", "Canvas", "0"}));
    // Written and read back the same.
    std::vector<ui::Binding> copy = bindings;
    nlohmann::json written;
    engine::WriteOptions w;
    // The inverse of the resolver in Read: 1 for the receiver, 2 for another object. The numbers
    // must agree, or the list read back would call the wrong target.
    w.encodeRef = [this](engine::Object* o) { return nlohmann::json{{"$ref", o == target ? 1 : 2}}; };
    // WriteFields takes an authored object, so this wrapper presents the list as the field "b".
    // Its pointer has to be set before the write.
    struct Holder : engine::Authored {
        std::vector<ui::Binding>* list;
        void VisitFields(engine::FieldVisitor& v) override { v.Field("b", *list); }
    } holder;
    holder.list = &copy;
    written = engine::WriteFields(holder, w)["b"];
    // Cleared so that the second run is compared on its own and not appended to the first.
    target->calls.clear();
    ui::InvokeBindings(Read(written.dump()));
    EXPECT_EQ(target->calls,
              (std::vector<std::string>{"plain", "true", "-4", "0.500000", "hi", "Canvas", "0"}));
}

TEST_F(BindingsTest, EventValuesReachBindingsWithoutAnArgument) {
    engine::Node* n = MakeImage(canvas, "Toggle", {}, {50, 50});
    auto* toggle = n->AddComponent<ui::Toggle>();
    // Both call Flag, but the second carries its own argument. Switching the toggle on passes true
    // to the first, while the authored false wins for the second.
    toggle->valueChangedBindings = Read(R"([{"target": {"$ref": 1}, "method": "Flag"},
                                            {"target": {"$ref": 1}, "method": "Flag", "arg": false}])");
    toggle->set_isOn(true);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"true", "false"}));
    // Pointer bindings hand their event to a method that takes one, and take only their kinds.
    auto* pointer = MakeImage(canvas, "Pad", {}, {50, 50})->AddComponent<ui::PointerBindings>();
    // Bindings are kept per event kind; filling Drag alone makes the pad handle drags and not
    // clicks.
    pointer->of(ui::PointerEventKind::Drag) = Read(R"([{"target": {"$ref": 1}, "method": "Drag"}])");
    EXPECT_TRUE(pointer->HandlesPointer(ui::PointerEventKind::Drag));
    EXPECT_FALSE(pointer->HandlesPointer(ui::PointerEventKind::Click));
    target->calls.clear();
    // One press, a move of 60 to the right and a release. The single expected call carries the
    // position moved to, x = 700.
    ui::TestPointer::press(0, {640, 360});
    ui::TestPointer::move(0, {700, 360});
    ui::TestPointer::release(0, {700, 360});
    ui::TestPointer::step();
    EXPECT_EQ(target->calls, (std::vector<std::string>{"drag 700"}));
    // The pad takes no click, and the toggle beside it gets none either.
    EXPECT_TRUE(toggle->isOn());
}

TEST_F(BindingsTest, FailuresAndVanishingTargetsDoNotStopTheRest) {
    auto* button = MakeImage(canvas, "Button", {}, {50, 50})->AddComponent<ui::Button>();
    // The order matters. Fail shows that an exception is logged and the list goes on; Vanish
    // removes the receiver, which leaves the second Plain without a target; the last entry acts on
    // the canvas and proves that the end of the list was reached.
    button->clickBindings = Read(R"([{"target": {"$ref": 1}, "method": "Fail"},
                                     {"target": {"$ref": 1}, "method": "Plain"},
                                     {"target": {"$ref": 1}, "method": "Vanish"},
                                     {"target": {"$ref": 1}, "method": "Plain"},
                                     {"target": {"$ref": 2}, "method": "SetActive", "arg": false}])");
    button->Click();
    EXPECT_TRUE(log_.Has(engine::LogType::Exception, "binding failed"));
    EXPECT_FALSE(canvas->activeSelf());
    // Asks the canvas for the child by name, since the `target` pointer no longer refers to a live
    // object.
    EXPECT_EQ(canvas->Find("Target"), nullptr);  // destroyed by its own binding
}

}  // namespace
