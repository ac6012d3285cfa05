/*
 * Checks that a CountedLocalEvent keeps its class-wide tally of events with at least one handler
 * right through adding, removing, clearing and destruction, and that raising one still calls the
 * handler with the argument.
 */
#include "physics/detail/local_event.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using physics_detail::CountedLocalEvent;

// Never defined: it serves only as a template argument that gives this test an instantiation of
// its own.
struct TestTag;
using Counted = CountedLocalEvent<TestTag, int>;

void Ignore(int) {}
void AlsoIgnore(int) {}

TEST(CountedLocalEvent, CountsTheEventsThatHaveHandlers) {
    // withHandlers is static, so the checks compare with the value read here and do not assume a
    // start from zero.
    const int32_t before = Counted::withHandlers();
    Counted a, b;
    a.Add(&Ignore);
    a.Add(&AlsoIgnore);  // a second handler on the same event counts once
    b.Add(&Ignore);
    EXPECT_EQ(Counted::withHandlers(), before + 2);
    EXPECT_TRUE(a.Remove(&Ignore));
    EXPECT_EQ(Counted::withHandlers(), before + 2);
    EXPECT_TRUE(a.Remove(&AlsoIgnore));
    EXPECT_FALSE(a.Remove(&AlsoIgnore));  // a failed removal changes nothing
    EXPECT_EQ(Counted::withHandlers(), before + 1);
    b.Clear();
    b.Clear();
    EXPECT_EQ(Counted::withHandlers(), before);
    {
        auto gone = std::make_unique<Counted>();
        gone->Add(&Ignore);
        EXPECT_EQ(Counted::withHandlers(), before + 1);
    }  // an event freed with handlers leaves the count
    EXPECT_EQ(Counted::withHandlers(), before);
}

TEST(CountedLocalEvent, RaisesLikeItsBase) {
    Counted e;
    int sum = 0;
    e.Add(Delegate<void(int)>::From(&sum, [&sum](int v) { sum += v; }));
    e.Raise(3);
    e.Raise(4);
    EXPECT_EQ(sum, 7);
    EXPECT_FALSE(e.empty());
}

}  // namespace
