/*
 * Checks sequence helpers that remove without shifting, pick an element by a metric, or search by
 * run-time type. Each test builds its own small lists and compares results, so no state passes
 * between tests. The type searches go through one small class tree, held by raw or smart pointers,
 * with the wanted class given either as a template argument or as a RuntimeType value.
 */
#include "core/collections_extension.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct QuickRemoveAtCase {
    int index;
    std::vector<int> expected;
};

TEST(CollectionsExtensionTest, QuickRemoveAtMovesLastIntoSlotAndIgnoresBadIndexes) {
    const std::vector<QuickRemoveAtCase> cases = {
        {0, {4, 2, 3}},     {1, {1, 4, 3}},    {3, {1, 2, 3}},  // the last index: nothing moves
        {-1, {1, 2, 3, 4}}, {4, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        std::vector<int> list = {1, 2, 3, 4};
        // Index 0 turns {1, 2, 3, 4} into {4, 2, 3}: the last element fills the hole, so order is
        // given up to avoid a shift. Indexes -1 and 4 lie just outside the range and leave the
        // list as it was.
        CollectionsExtension::QuickRemoveAt(list, c.index);
        EXPECT_EQ(list, c.expected) << "index " << c.index;
    }
}

TEST(CollectionsExtensionTest, QuickRemoveTakesFirstMatchOnly) {
    std::vector<std::string> list = {"a", "b", "a", "c"};
    // The first "a" is at slot 0 and is replaced by "c" from the end; the second "a" stays at
    // index 2.
    CollectionsExtension::QuickRemove(list, std::string("a"));
    EXPECT_EQ(list, (std::vector<std::string>{"c", "b", "a"}));
    CollectionsExtension::QuickRemove(list, std::string("zz"));
    EXPECT_EQ(list.size(), 3u);
}

TEST(CollectionsExtensionTest, FindMaxAndMinKeepEarliestOfTies) {
    using Item = std::pair<char, int>;
    const std::vector<Item> items = {{'a', 3}, {'b', 5}, {'c', 5}, {'d', 1}, {'e', 1}};
    auto metric = [](const Item& item) { return item.second; };
    EXPECT_EQ(CollectionsExtension::FindMax(items, metric).first, 'b');
    EXPECT_EQ(CollectionsExtension::FindMin(items, metric).first, 'd');
}

TEST(CollectionsExtensionTest, FindOnEmptyGivesDefault) {
    const std::vector<int*> empty;
    // The metric dereferences its argument, so it must not be called when there is no element.
    EXPECT_EQ(CollectionsExtension::FindMax(empty, [](int* p) { return *p; }), nullptr);
    const std::vector<float> none;
    EXPECT_EQ(CollectionsExtension::FindMin(none, [](float f) { return f; }), 0.0f);
}

TEST(CollectionsExtensionTest, FindMaxWithNegativeMetricsStillPicksAnElement) {
    // A running best that began at 0 would beat all three metrics, so the search has to start from
    // a real element.
    const std::vector<int> items = {-7, -3, -9};
    EXPECT_EQ(CollectionsExtension::FindMax(items, [](int v) { return v; }), -3);
}

struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {};
struct MoreDerived : Derived {};
struct Other : Base {};

TEST(CollectionsExtensionTest, TypePicksFindDerivedAndSkipNull) {
    Other other;
    MoreDerived more;
    // The null comes first, so the search must pass over it before it can reach a match. &more
    // then counts as Derived through its base class.
    const std::vector<Base*> objs = {nullptr, &other, &more};
    EXPECT_EQ(CollectionsExtension::GetElementOfType<Derived>(objs), &more);
    EXPECT_TRUE(CollectionsExtension::ContainsElementOfType<Other>(objs));
    const std::vector<std::shared_ptr<Base>> shared = {std::make_shared<Other>()};
    EXPECT_EQ(CollectionsExtension::GetElementOfType<Derived>(shared), nullptr);
    EXPECT_FALSE(CollectionsExtension::ContainsElementOfType<Derived>(shared));
}

TEST(CollectionsExtensionTest, RunTimeTypeFormCountsTheClassItselfAndDerivedOnes) {
    Derived derived;
    MoreDerived more;
    Other other;
    using Type = RuntimeType<Base>;
    struct Case {
        const char* name;
        std::vector<Base*> objs;
        Type type;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"exactly the class", {&derived}, Type::Of<Derived>(), true},
        {"a derived class", {&other, &more}, Type::Of<Derived>(), true},
        {"only a base of the class", {&derived}, Type::Of<MoreDerived>(), false},
        {"an unrelated sibling", {&other}, Type::Of<Derived>(), false},
        {"null elements do not count", {nullptr, nullptr}, Type::Of<Base>(), false},
        {"empty sequence", {}, Type::Of<Base>(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CollectionsExtension::ContainsElementOfType(c.objs, c.type), c.expected) << c.name;
    // Initializer lists copy their elements and unique_ptr cannot be copied, so a lambda fills the
    // vector with push_back.
    const std::vector<std::unique_ptr<Base>> owned = [] {
        std::vector<std::unique_ptr<Base>> v;
        v.push_back(std::make_unique<MoreDerived>());
        return v;
    }();
    EXPECT_TRUE(CollectionsExtension::ContainsElementOfType(owned, Type::Of<Derived>()));
    EXPECT_EQ(Type::Of<Derived>().type(), typeid(Derived));
}

}  // namespace
