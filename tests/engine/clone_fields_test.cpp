// Cloning copies each component's fields directly when it can; the result must be the clone that
// writing the fields to JSON and reading them back gives, also for the cases the direct copy
// leaves to JSON (a field written twice, a visit that reads another kind of value than it wrote).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/detail/scene_builder.h"
#include "engine/exception.h"
#include "engine/serializer.h"
#include "engine/support/clone_image.h"
#include "engine/support/test_types.h"

namespace {

using engine::Node;
using engine::detail::CloneFields;
using engine::detail::CloneTree;
using enginetest::Probe;

// Writes "x" twice: JSON keeps the second value, read back into both members.
class TwiceNamed : public engine::Component {
public:
    int first = 0, second = 0;
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("x", first);
        v.Field("x", second);
    }
};
// Many members: two distinct names whose sampled bytes agree ("a1bcd2e", "a2bcd1e"), then 80 more,
// then "f3" again (JSON keeps the last value of "f3", read back into both of its members).
class ManyNamed : public engine::Component {
public:
    // again shares the name "f3" with values[3], so the two members are read back from one stored
    // value.
    int twinA = 0, twinB = 0, again = 0;
    int values[80] = {};
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("a1bcd2e", twinA);
        v.Field("a2bcd1e", twinB);
        // This visits "f0" to "f79", so values[3] goes out as "f3". The repeat after the loop
        // comes 76 fields later, so a check against only the neighbouring names would miss it.
        for (int i = 0; i < 80; ++i) v.Field("f" + std::to_string(i), values[i]);
        if (writeAgain) v.Field("f3", again);
    }
    // This is never handed to the visitor, so it is a switch on the object it is set on and no
    // part of the fields that are copied.
    bool writeAgain = true;
};
// Reads its fields in another order than it writes them: found by name all the same.
class Reordered : public engine::Component {
public:
    int a = 0;
    std::string b;
    float c = 0.0f;
    void VisitFields(engine::FieldVisitor& v) override {
        // "c" is written last but read first, and "a" the other way round. Their types differ, so
        // pairing fields by position would offer an int where a float is read.
        if (v.reading()) {
            v.Field("c", c);
            v.Field("b", b);
            v.Field("a", a);
        } else {
            v.Field("a", a);
            v.Field("b", b);
            v.Field("c", c);
        }
    }
};
// Writes a number and reads a list under the same name: JSON refuses it.
class Mismatched : public engine::Component {
public:
    float value = 2.0f;
    std::vector<int> list;
    void VisitFields(engine::FieldVisitor& v) override {
        // Both branches use one name, so the lookup by name succeeds and only the kind of the
        // value is wrong.
        if (v.reading())
            v.Field("value", list);
        else
            v.Field("value", value);
    }
};

// Clones another tree while its own fields are read (a hook that instantiates), between two fields.
class CloningReader : public engine::Component {
public:
    // Static because the reading visit runs on the clone's component, which a pointer set on the
    // source component would not reach. While it is set, every reading visit of this class clones
    // the tree again.
    static inline const Node* other = nullptr;
    std::string before, after;
    // Not a visited field: it is filled only by the nested clone, so text found here shows that
    // the nested clone ran.
    std::string otherLabel;
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("before", before);
        // The writing visit skips this, so the nested clone happens only between the two reads.
        // The other tree must have a Probe on its root, since the result of GetComponent is used
        // without a null check.
        if (v.reading() && other != nullptr) {
            const auto inner = engine::detail::CloneTree(*other);
            otherLabel = inner.root->GetComponent<enginetest::Probe>()->label;
        }
        v.Field("after", after);
    }
};

}  // namespace

FRAY_REGISTER_TYPE(CloningReader, "Test.CloningReader", "Test/CloningReader");
FRAY_REGISTER_TYPE(TwiceNamed, "Test.TwiceNamed", "Test/TwiceNamed");
FRAY_REGISTER_TYPE(ManyNamed, "Test.ManyNamed", "Test/ManyNamed");
FRAY_REGISTER_TYPE(Reordered, "Test.Reordered", "Test/Reordered");
FRAY_REGISTER_TYPE(Mismatched, "Test.Mismatched", "Test/Mismatched");

namespace {

class CloneFieldsTest : public enginetest::EngineTest {};

// Comparing bits tells -0.0 from 0.0, which == takes as equal, and lets a NaN match itself, which
// == never does.
std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

// A tree with a Probe on the root that refers into the tree and out of it.
struct ProbeTree {
    // The order of these members matters: initialisers run in order of declaration, so root must
    // come before the child and the probe made from it.
    Node* root = Node::Create("root");
    Node* child = Node::Create("child", root);
    Node* outside = Node::Create("outside");
    Probe* probe = root->AddComponent<Probe>();
    ProbeTree() {
        probe->target = child;
        // The child ends up with two Probes. The root's probe points at the first, inside the
        // tree; the second, added below, holds the reference that leaves the tree.
        probe->peer = child->AddComponent<Probe>();
        child->AddComponent<Probe>()->peer = outside->AddComponent<Probe>();
    }
};

TEST_F(CloneFieldsTest, DirectCopyGivesTheJsonCopy) {
    const float kMax = std::numeric_limits<float>::max();
    struct Case {
        const char* name;
        // Runs on the root's Probe after ProbeTree has linked it, so a case may also undo those
        // links. The child's Probes stay as they were built.
        std::function<void(Probe&)> set;
    };
    const Case cases[] = {
        {"defaults", [](Probe&) {}},
        {"every kind",
         [](Probe& p) {
             p.count = -7;
             p.label = "a label longer than the short string buffer";
             p.offset = {1.5f, -2.0f, 3.25f};
             p.turn = engine::Quaternion::Euler(10, 20, 30);
             p.tint = {0.1f, 0.2f, 0.3f, 0.4f};
             p.mode = enginetest::Mode::Fast;
             p.list = {3, 1, 2};
             p.range = {-1.0f, 4.0f};
             auto sum = std::make_shared<enginetest::SumSource>();
             auto one = std::make_shared<enginetest::ConstSource>();
             one->value = 2.5f;
             // The same ConstSource stands twice with a null between, so copying the parts meets a
             // shared entry and an empty one.
             sum->parts = {one, nullptr, one};
             p.source = sum;
             p.curve = engine::AnimationCurve({{0, 1, 0.5f, -0.5f}, {2, 3}});
             p.curve.set_postWrapMode(engine::WrapMode::PingPong);
             p.small = -300;
         }},
        {"largest floats",
         [kMax](Probe& p) {
             p.speed = kMax, p.offset = {-kMax, kMax, 0};
         }},
        {"float that rounds twice through text",
         [](Probe& p) { p.speed = std::bit_cast<float>(0x15ae43fdu); }},
        {"tiny, signed zero, infinite",
         [](Probe& p) {
             // This is below the smallest normal float, about 1.18e-38, so it is held as a
             // subnormal.
             p.speed = 1e-40f;
             p.offset = {-0.0f, INFINITY, -INFINITY};
         }},
        {"NaN", [](Probe& p) { p.speed = std::bit_cast<float>(0xffc00001u); }},
        {"references cleared", [](Probe& p) { p.target = nullptr, p.peer = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tree for each case keeps one case's values out of the next.
        ProbeTree tree;
        c.set(*tree.probe);
        // Both clones come from the same unchanged source, so a difference between their images
        // can only come from the way the fields were copied.
        const auto direct = CloneTree(*tree.root, CloneFields::Direct);
        const auto json = CloneTree(*tree.root, CloneFields::ThroughJson);
        EXPECT_EQ(enginetest::CloneImage(*direct.root), enginetest::CloneImage(*json.root));
        const auto* copied = direct.root->GetComponent<Probe>();
        // A target inside the tree must lead to the clone's own child, not to the source's; a
        // cleared one must stay null.
        EXPECT_EQ(copied->target.get(), tree.probe->target ? direct.root->Find("child") : nullptr);
        // A NaN is excused from keeping the source's exact bits, but the check after this one
        // still requires both ways to give the same bits.
        if (!std::isnan(tree.probe->speed)) {
            EXPECT_EQ(Bits(copied->speed), Bits(tree.probe->speed));
        }
        EXPECT_EQ(Bits(copied->speed), Bits(json.root->GetComponent<Probe>()->speed));
        // The direct copy does take these: reading it again into the JSON clone declines nothing.
        for (const auto& [from, to] : json.mapping) {
            // The mapping pairs other objects with their clones too. Those give null here and are
            // passed over, since only components have fields to copy.
            auto* component = dynamic_cast<engine::Component*>(to);
            if (component == nullptr) continue;
            auto* source = const_cast<engine::Component*>(dynamic_cast<const engine::Component*>(from));
            // The function given last maps references, and returning its argument leaves them as
            // they are. This writes into the JSON clone, so it has to follow the comparisons
            // above.
            EXPECT_TRUE(
                engine::detail::CopyFieldsDirect(*source, *component, [](engine::Object* o) { return o; }));
        }
    }
}

TEST_F(CloneFieldsTest, WhatTheDirectCopyLeavesToJsonEndsAsThroughJson) {
    Node* root = Node::Create("root");
    auto* twice = root->AddComponent<TwiceNamed>();
    twice->first = 1;
    twice->second = 2;
    // Sits on the same node as TwiceNamed, so one clone holds both a component with a repeated
    // name and one that is read in another order.
    auto* reordered = root->AddComponent<Reordered>();
    reordered->a = 5;
    reordered->b = "bee";
    reordered->c = 0.5f;
    const auto direct = CloneTree(*root, CloneFields::Direct);
    EXPECT_EQ(enginetest::CloneImage(*direct.root),
              enginetest::CloneImage(*CloneTree(*root, CloneFields::ThroughJson).root));
    const auto* twiceCopy = direct.root->GetComponent<TwiceNamed>();
    // "x" is written as 1 and then as 2, so both members read 2. Copying member to member would
    // leave 1 here.
    EXPECT_EQ(twiceCopy->first, 2);
    EXPECT_EQ(twiceCopy->second, 2);
    const auto* reorderedCopy = direct.root->GetComponent<Reordered>();
    EXPECT_EQ(reorderedCopy->a, 5);
    EXPECT_EQ(reorderedCopy->b, "bee");
    EXPECT_EQ(reorderedCopy->c, 0.5f);
}

TEST_F(CloneFieldsTest, ANameWrittenAgainAmongManyIsFoundAndLikeNamesAreKeptApart) {
    Node* root = Node::Create("root");
    auto* many = root->AddComponent<ManyNamed>();
    many->twinA = 11;
    many->twinB = 22;
    // Each value tells its index: values[3] is 103 and values[79] is 179, so a mixed-up field
    // shows which one it came from.
    for (int i = 0; i < 80; ++i) many->values[i] = 100 + i;
    many->again = 7;
    const auto direct = CloneTree(*root, CloneFields::Direct);
    EXPECT_EQ(enginetest::CloneImage(*direct.root),
              enginetest::CloneImage(*CloneTree(*root, CloneFields::ThroughJson).root));
    const auto* copy = direct.root->GetComponent<ManyNamed>();
    EXPECT_EQ(copy->twinA, 11);
    EXPECT_EQ(copy->twinB, 22);
    // "f3" is written first as 103 and at the end as 7. The last one counts, so the array element
    // changes as well.
    EXPECT_EQ(copy->values[3], 7);
    EXPECT_EQ(copy->again, 7);
    EXPECT_EQ(copy->values[79], 179);

    // Without the repeated name every member keeps its own value.
    many->writeAgain = false;
    const auto plain = CloneTree(*root, CloneFields::Direct);
    const auto* plainCopy = plain.root->GetComponent<ManyNamed>();
    // values[3] is back to 103 here, where the clone above had 7.
    for (int i = 0; i < 80; ++i) EXPECT_EQ(plainCopy->values[i], 100 + i) << i;
    EXPECT_EQ(plainCopy->twinA, 11);
    EXPECT_EQ(plainCopy->twinB, 22);
}

TEST_F(CloneFieldsTest, ACloneMadeWhileFieldsAreReadKeepsBothCopiesApart) {
    Node* other = Node::Create("other");
    other->AddComponent<Probe>()->label = "inner label that fills the record";
    Node* root = Node::Create("root");
    auto* reader = root->AddComponent<CloningReader>();
    reader->before = "outer before";
    reader->after = "outer after";
    // Has to be set before the clone is made, because the reading visit looks at it then.
    CloningReader::other = other;
    const auto clone = CloneTree(*root);
    // The static outlives this test, so it is cleared before another clone could follow it to this
    // test's node.
    CloningReader::other = nullptr;
    const auto* copy = clone.root->GetComponent<CloningReader>();
    EXPECT_EQ(copy->before, "outer before");
    EXPECT_EQ(copy->after, "outer after");
    // Without this check the two above would also pass if no nested clone had been made.
    EXPECT_EQ(copy->otherLabel, "inner label that fills the record");
}

TEST_F(CloneFieldsTest, RefusalsAreTheJsonPathsErrors) {
    struct Case {
        const char* name;
        std::function<void(Node&)> make;
    };
    const Case cases[] = {
        {"another kind read back", [](Node& n) { n.AddComponent<Mismatched>(); }},
        {"enum value without a name",
         [](Node& n) { n.AddComponent<Probe>()->mode = static_cast<enginetest::Mode>(42); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::Create("root");
        c.make(*root);
        // Gives the error text of a clone made the given way, or "no error" if it succeeds. Only
        // DataError is caught, so an exception of another kind leaves the lambda and fails the
        // test.
        auto message = [root](CloneFields how) {
            try {
                CloneTree(*root, how);
            } catch (const engine::DataError& e) {
                return std::string(e.what());
            }
            return std::string("no error");
        };
        const std::string expected = message(CloneFields::ThroughJson);
        // Makes sure the JSON way does refuse. Otherwise two successful clones would both give "no
        // error" and the comparison below would pass.
        EXPECT_NE(expected, "no error");
        EXPECT_EQ(message(CloneFields::Direct), expected);
    }
}

}  // namespace
