/*
 * Checks when two boxed values count as the same object and what can be read back out of a box.
 * Tables, lists and arrays are compared by reference and strings by their text, while numbers are
 * never the same once boxed separately. Null references box as an empty object, which Unbox
 * accepts for a pointer but refuses for a number.
 */
#include "variables/object.h"

#include <gtest/gtest.h>

#include <string>

#include "support/sample_table.h"

namespace {

using variables::Box;
using variables::object;
using variables::SameObject;
using variables::Unbox;

TEST(Object, SameObjectIsIdentity) {
    SampleTable a, b;
    const auto list = std::make_shared<std::vector<object>>(2);
    const auto equalList = std::make_shared<std::vector<object>>(2);
    const auto array = std::make_shared<std::vector<std::string>>(1, "x");
    struct Case {
        const char* what;
        object x, y;
        bool same;
    } cases[] = {
        {"one table", Box<IVariableTable*>(&a), Box<SampleTable*>(&a), true},
        {"two tables", Box<IVariableTable*>(&a), Box<IVariableTable*>(&b), false},
        {"one list", Box(list), Box(list), true},
        {"two equal lists", Box(list), Box(equalList), false},
        {"one array", Box(array), Box(array), true},
        {"one text", Box(std::string("Idle")), Box(std::string("Idle")), true},
        {"two texts", Box(std::string("Idle")), Box(std::string("Move")), false},
        {"a text and a list", Box(std::string("Idle")), Box(list), false},
        {"both absent", object(), Box<SampleTable*>(nullptr), true},
        {"one absent", object(), Box(list), false},
        {"boxed numbers are fresh boxes", Box(std::int32_t{1}), Box(std::int32_t{1}), false},
    };
    for (const auto& c : cases) {
        // Checked both ways round, since the two sides may hold different types and the answer
        // must not depend on the order.
        EXPECT_EQ(SameObject(c.x, c.y), c.same) << c.what;
        EXPECT_EQ(SameObject(c.y, c.x), c.same) << c.what << " (swapped)";
    }
}

TEST(Object, NullReferencesBoxAsNothing) {
    EXPECT_FALSE(Box<SampleTable*>(nullptr).has_value());
    EXPECT_FALSE(Box(variables::List<int>()).has_value());
    SampleTable sample;
    // Starts non-null, so the null found below must have been written by Unbox.
    SampleTable* table = &sample;
    EXPECT_TRUE(Unbox(object(), table));  // a reference reads an empty box as null
    EXPECT_EQ(table, nullptr);
    std::int32_t number = 5;
    EXPECT_FALSE(Unbox(object(), number));  // a value does not
    // The types must match: a float box is not converted to an int.
    EXPECT_FALSE(Unbox(Box(1.5f), number));
    std::string text = "x";
    EXPECT_FALSE(Unbox(Box(std::int32_t{1}), text));
}

}  // namespace
