/*
 * Checks that paths built step by step from keys and indices print as JSON Pointer text, and that
 * extending a path leaves the original as it was.
 */
#include "engine/json_path.h"

#include <gtest/gtest.h>

namespace {

using engine::JsonPath;

TEST(JsonPathTest, BuildsPointerText) {
    struct Case {
        JsonPath path;
        const char* text;
    };
    const JsonPath nodes = JsonPath().Key("nodes");
    // "/" inside a key becomes "~1" and "~" becomes "~0", so keys cannot be mistaken for
    // separators. An empty key prints "/", which keeps it distinct from the root's empty text.
    const Case cases[] = {
        {JsonPath(), ""},
        {nodes, "/nodes"},
        {nodes.Index(3).Key("components").Index(0), "/nodes/3/components/0"},
        {JsonPath().Key("a/b").Key("c~d"), "/a~1b/c~0d"},
        {JsonPath().Key(""), "/"},
        {JsonPath("/nodes/1").Key("x"), "/nodes/1/x"},
        {JsonPath(""), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.path.ToString(), c.text);
}

TEST(JsonPathTest, ChildrenShareTheirParentAndLeaveItUnchanged) {
    const JsonPath parent = JsonPath().Key("nodes").Index(0);
    // Two children of one parent would show any step leaking from one into the other.
    const JsonPath a = parent.Key("a");
    const JsonPath b = parent.Key("b");
    EXPECT_EQ(parent.ToString(), "/nodes/0");
    EXPECT_EQ(a.ToString(), "/nodes/0/a");
    EXPECT_EQ(b.ToString(), "/nodes/0/b");
    EXPECT_TRUE(JsonPath().IsRoot());
    EXPECT_FALSE(a.IsRoot());
}

}  // namespace
