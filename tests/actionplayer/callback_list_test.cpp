/*
 * Checks a callback list by giving it handlers that leave a record, raising it, and comparing the
 * record with an exact expectation. The list is changed between raises, from inside a running
 * handler and from a second thread, so the tests together pin down when an Add, Remove or Clear
 * takes effect. The records are locals captured by reference, so they must outlive the raises.
 */
#include "actionplayer/callback_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using ActionPlayer::CallbackList;

TEST(CallbackList, HandlersRunInOrderAndEmptinessFollowsTheList) {
    CallbackList<int> list;
    EXPECT_TRUE(list.empty());
    std::vector<std::string> calls;
    const auto a = list.Add([&](int v) { calls.push_back("a" + std::to_string(v)); });
    list.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
    EXPECT_FALSE(list.empty());
    list.Raise(1);
    EXPECT_TRUE(list.Remove(a));
    // Removing the same id again reports false, so a caller can tell whether the handler was still
    // subscribed.
    EXPECT_FALSE(list.Remove(a));
    list.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2"}));
    list.Clear();
    EXPECT_TRUE(list.empty());
    list.Raise(3);
    EXPECT_EQ(calls.size(), 3u);
}

// A raise walks the handlers subscribed when it began, whatever they change meanwhile.
TEST(CallbackList, ChangesDuringARaiseApplyToTheNextOne) {
    struct Case {
        const char* label;
        int change;  // 0 remove self, 1 add another, 2 clear
        std::vector<std::string> firstRaise, secondRaise;
        bool emptyAfter;
    };
    const Case cases[] = {
        {"remove itself", 0, {"first", "second"}, {"second"}, false},
        {"add another", 1, {"first", "second"}, {"first", "second", "added"}, false},
        {"clear", 2, {"first", "second"}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CallbackList<> list;
        std::vector<std::string> calls;
        // Declared before Add because the handler captures it by reference; it holds the real id
        // by the time Raise runs the handler.
        CallbackList<>::Id first = 0;
        bool changed = false;
        first = list.Add([&] {
            calls.push_back("first");
            // Limits a case to one change: in the add case this handler runs again in the second
            // raise and would otherwise subscribe yet another.
            if (changed) return;
            changed = true;
            if (c.change == 0) list.Remove(first);
            if (c.change == 1) list.Add([&] { calls.push_back("added"); });
            if (c.change == 2) list.Clear();
        });
        list.Add([&] { calls.push_back("second"); });
        list.Raise();
        EXPECT_EQ(calls, c.firstRaise);
        calls.clear();
        list.Raise();
        EXPECT_EQ(calls, c.secondRaise);
        EXPECT_EQ(list.empty(), c.emptyAfter);
    }
}

// Handlers may be added and removed from another thread while the machine's thread raises.
TEST(CallbackList, ChangesFromAnotherThreadWhileRaising) {
    CallbackList<int> list;
    std::atomic<long> sum{0};
    list.Add([&](int v) { sum += v; });  // stays subscribed throughout
    std::thread changer([&] {
        for (int i = 0; i < 2000; ++i) {
            const auto id = list.Add([&](int) {});
            list.Remove(id);
        }
    });
    for (int i = 0; i < 2000; ++i) list.Raise(1);
    // Joined before the checks so that no Add is left without its Remove: just the summing handler
    // remains, and 2000 raises of 1 must give 2000.
    changer.join();
    EXPECT_EQ(sum.load(), 2000);
    EXPECT_FALSE(list.empty());
}

}  // namespace
