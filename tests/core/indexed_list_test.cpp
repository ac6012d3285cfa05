#include "core/indexed_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void ExpectConsistent(const IndexedList<std::string>& list) {
    ASSERT_EQ(list.indexDict.size(), list.list.size());
    for (int i = 0; i < list.count(); ++i) EXPECT_EQ(list.GetIndex(list.list[i]), i) << list.list[i];
}

IndexedList<std::string> MakeList() {
    IndexedList<std::string> list;
    for (const char* s : {"a", "b", "c", "d"}) list.Add(s);
    return list;
}

TEST(IndexedListTest, AddRefusesDuplicates) {
    auto list = MakeList();
    EXPECT_FALSE(list.Add("b"));
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(list.GetIndex("zz"), -1);
}

struct RemoveCase {
    const char* name;
    bool (*op)(IndexedList<std::string>&);
    bool result;
    std::vector<std::string> expected;
};

TEST(IndexedListTest, RemovalsKeepPositionsConsistent) {
    const std::vector<RemoveCase> cases = {
        {"Remove keeps order", [](auto& l) { return l.Remove("b"); }, true, {"a", "c", "d"}},
        {"RemoveAt last", [](auto& l) { return l.RemoveAt(3); }, true, {"a", "b", "c"}},
        {"RemoveAt out of range", [](auto& l) { return l.RemoveAt(4); }, false, {"a", "b", "c", "d"}},
        {"Remove absent", [](auto& l) { return l.Remove("x"); }, false, {"a", "b", "c", "d"}},
        {"QuickRemove swaps last in", [](auto& l) { return l.QuickRemove("a"); }, true, {"d", "b", "c"}},
        {"QuickRemove of the last", [](auto& l) { return l.QuickRemove("d"); }, true, {"a", "b", "c"}},
        {"QuickRemoveAt -1", [](auto& l) { return l.QuickRemoveAt(-1); }, false, {"a", "b", "c", "d"}},
        {"QuickRemoveAt 1", [](auto& l) { return l.QuickRemoveAt(1); }, true, {"a", "d", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = MakeList();
        EXPECT_EQ(c.op(list), c.result);
        EXPECT_EQ(list.list, c.expected);
        ExpectConsistent(list);
    }
}

TEST(IndexedListTest, QuickRemoveOfOnlyElementEmptiesBoth) {
    IndexedList<std::string> list;
    list.Add("only");
    EXPECT_TRUE(list.QuickRemove("only"));
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.indexDict.empty());
    EXPECT_TRUE(list.Add("only"));
    EXPECT_EQ(list.GetIndex("only"), 0);
}

}  // namespace
