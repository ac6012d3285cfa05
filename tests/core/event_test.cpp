/*
 * Checks the order in which an event calls its handlers, and what adding or removing them does,
 * including from inside a running Raise.
 */
#include "core/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Listener {
    std::vector<std::string>* out;
    std::string name;
    void On(int v) { out->push_back(name + std::to_string(v)); }
};

TEST(EventTest, RemoveTakesTheLastMatchingHandler) {
    std::vector<std::string> out;
    Listener a{&out, "a"}, b{&out, "b"};
    Event<int> e;
    auto ha = Delegate<void(int)>::Bind<&Listener::On>(&a);
    auto hb = Delegate<void(int)>::Bind<&Listener::On>(&b);
    e.Add(ha);
    e.Add(hb);
    e.Add(ha);
    // The list is a, b, a. Taking the last a leaves a, b, hence "a1" then "b1"; taking the first
    // would have given the reverse.
    EXPECT_TRUE(e.Remove(ha));
    e.Raise(1);
    EXPECT_EQ(out, (std::vector<std::string>{"a1", "b1"}));
    EXPECT_TRUE(e.Remove(ha));
    EXPECT_FALSE(e.Remove(ha));
    EXPECT_TRUE(e.Remove(hb));
    EXPECT_TRUE(e.empty());
    e.Raise(2);  // no handlers: nothing
    EXPECT_EQ(out.size(), 2u);
}

TEST(EventTest, RaiseWalksTheListAsItWasWhenItBegan) {
    std::vector<std::string> out;
    Event<> e;
    Delegate<void()> second = Delegate<void()>::From(&out, [&] { out.push_back("second"); });
    Delegate<void()> late = Delegate<void()>::From(&e, [&] { out.push_back("late"); });
    // This handler changes the list during the walk. The removed second still runs and late does
    // not, since the walk keeps to the handlers present when Raise began.
    e.Add(Delegate<void()>::From(nullptr, [&] {
        out.push_back("first");
        e.Remove(second);
        e.Add(late);
    }));
    e.Add(second);
    e.Raise();
    EXPECT_EQ(out, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
