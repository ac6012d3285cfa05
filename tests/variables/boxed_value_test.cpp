/*
 * Checks the storage, lifetime and typing of BoxedValue by counting from outside: an allocation
 * counter tells whether boxing touched the heap, and two instance-counting types tell whether each
 * held object is destroyed exactly once. One of them is too large for the box's inline buffer and
 * the other is small, so copies, moves, assignments and resets are exercised with both ways of
 * holding a value. The remaining tests fix the rules for reading: the requested type must match
 * exactly, an empty box has type void, and only boxed references report an identity. The counters
 * are static and shared, so a test sets them to zero before it starts.
 */
#include "variables/boxed_value.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/exception.h"
#include "engine/quaternion.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "support/allocation_counter.h"
#include "variables/object.h"

namespace {

using testsupport::AllocationCounter;
using variables::BoxedValue;

// Counts live instances, to see that every copy and move is destroyed exactly once.
struct Tracked {
    static inline int live = 0;
    std::array<int, 16> payload{};  // too large for the inline buffer
    explicit Tracked(int v) {
        payload[0] = v;
        ++live;
    }
    // Declaring this copy constructor leaves the type without a move constructor, so moving a
    // Tracked copies it and raises the count like any other copy.
    Tracked(const Tracked& o) : payload(o.payload) { ++live; }
    ~Tracked() { --live; }
};

struct SmallTracked {
    static inline int live = 0;
    int value;
    explicit SmallTracked(int v) : value(v) { ++live; }
    SmallTracked(const SmallTracked& o) noexcept : value(o.value) { ++live; }
    // A moved-from instance still counts as live until its destructor runs, so the total only
    // comes right if the box also destroys the source of a move.
    SmallTracked(SmallTracked&& o) noexcept : value(o.value) { ++live; }
    ~SmallTracked() { --live; }
};

// Boxes, copies and moves value; the allocations that took.
template <class T>
std::size_t AllocationsToBox(const T& value) {
    // The counter starts after the caller has built the value, so only what the box itself
    // allocates is counted. The value arrives by const reference, which makes the first boxing a
    // copy, not a move.
    AllocationCounter counter;
    std::size_t allocations = 0;
    {
        BoxedValue box(value);
        BoxedValue copy(box);
        BoxedValue moved(std::move(copy));
        // Taken before the expectation below, so that memory used by the test framework cannot
        // enter the figure.
        allocations = counter.count();
        EXPECT_NE(moved.get_if<T>(), nullptr);
    }
    return allocations;
}

TEST(BoxedValue, TheSimulationsValuesBoxWithoutAllocating) {
    const auto list = std::make_shared<std::vector<float>>(3);
    int target = 0;
    struct Target : IVariableExporter {
    } table;
    struct Case {
        const char* name;
        std::size_t allocations;
    } cases[] = {
        {"int", AllocationsToBox(std::int32_t{7})},
        {"float", AllocationsToBox(1.5f)},
        {"bool", AllocationsToBox(true)},
        {"Vector2", AllocationsToBox(engine::Vector2(1, 2))},
        {"Vector3", AllocationsToBox(engine::Vector3(1, 2, 3))},
        {"Quaternion", AllocationsToBox(engine::Quaternion(0, 0, 0, 1))},
        {"Color", AllocationsToBox(engine::Color(1, 0, 0, 1))},
        {"state name", AllocationsToBox(std::string("Hit_Stand"))},
        {"list handle", AllocationsToBox(list)},
        {"object handle", AllocationsToBox(variables::ObjectHandle::Of(&table))},
        {"raw pointer", AllocationsToBox(&target)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.allocations, 0u) << c.name;

    // A long text is moved into the box: only the text's own buffer, made before, is on the heap.
    std::string longText(100, 'x');
    // Started after the 100 characters have been given their buffer. Moving the string hands that
    // buffer over, so a count of 0 shows the text was not copied.
    AllocationCounter counter;
    BoxedValue box(std::move(longText));
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(box.get<std::string>().size(), 100u);
}

TEST(BoxedValue, LargeValuesLiveOnTheHeapAndAreDestroyedOnce) {
    Tracked::live = 0;
    {
        // The temporary is gone at the end of the statement, leaving just the boxed instance: the
        // count is 1, not 2.
        BoxedValue box(Tracked(5));
        EXPECT_EQ(Tracked::live, 1);
        BoxedValue copy = box;
        EXPECT_EQ(Tracked::live, 2);
        // The count stays at 2 across the move, so the source gave up its object instead of
        // keeping a second one alive.
        BoxedValue moved = std::move(copy);
        EXPECT_FALSE(copy.has_value());  // NOLINT: the moved-from box is empty
        EXPECT_EQ(Tracked::live, 2);
        EXPECT_EQ(moved.get<Tracked>().payload[0], 5);
        // The instance held before is destroyed and a new copy takes its place, so the total is
        // still 2. A count of 3 would mean the old one leaked.
        box = moved;  // copy-assign over a held value
        EXPECT_EQ(Tracked::live, 2);
        box.reset();
        EXPECT_EQ(Tracked::live, 1);
    }
    EXPECT_EQ(Tracked::live, 0);

    SmallTracked::live = 0;
    {
        BoxedValue a(SmallTracked(1));
        BoxedValue b(SmallTracked(2));
        // Two instances exist before this line and one after it: the old value of a is destroyed,
        // and b keeps nothing.
        a = std::move(b);
        EXPECT_EQ(a.get<SmallTracked>().value, 2);
        EXPECT_EQ(SmallTracked::live, 1);
        // Assigning a value of another type must run the destructor of the type held until now,
        // which brings the count to 0.
        a = BoxedValue(std::int32_t{3});
        EXPECT_EQ(SmallTracked::live, 0);
    }
}

TEST(BoxedValue, AWrongUnboxingIsAnInvalidCast) {
    BoxedValue number(std::int32_t{4});
    EXPECT_EQ(number.get<std::int32_t>(), 4);
    EXPECT_EQ(number.get_if<float>(), nullptr);
    // Unboxing does no numeric conversion: a 32-bit integer is not handed out as a 64-bit one,
    // although the value would fit.
    EXPECT_EQ(number.get_if<std::int64_t>(), nullptr);
    EXPECT_THROW(number.get<float>(), engine::InvalidCastException);
    BoxedValue empty;
    EXPECT_FALSE(empty.has_value());
    EXPECT_EQ(empty.type(), typeid(void));
    EXPECT_THROW(empty.get<std::int32_t>(), engine::InvalidCastException);
    EXPECT_EQ(number.type(), typeid(std::int32_t));
}

TEST(BoxedValue, OnlyReferencesHaveAnIdentity) {
    const auto list = std::make_shared<std::vector<int>>(2);
    // The identity is the address of the shared object, not of the pointer stored in the box, so
    // boxes made from different handles to one list would agree.
    EXPECT_EQ(BoxedValue(list).identity(), list.get());
    EXPECT_EQ(BoxedValue(std::int32_t{1}).identity(), nullptr);
    EXPECT_EQ(BoxedValue(std::string("a")).identity(), nullptr);
    EXPECT_EQ(BoxedValue().identity(), nullptr);
}

}  // namespace
