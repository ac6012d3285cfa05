// The log task's formatting and the engine event list.
#include "actionplayer/tasks/log_event_tasks.h"

#include <gtest/gtest.h>

#include "actionplayer/tasks/support/task_fixture.h"
#include "common/log_capture.h"
#include "engine/exception.h"
#include "engine/invoke.h"
#include "engine/node.h"
#include "engine/player_loop.h"

namespace {

using namespace tasktest;
using Lines = std::vector<std::string>;

class Listener : public engine::Component {
public:
    void Ping() { Journal().push_back("Ping " + node().name()); }
};
// Makes Ping reachable by name, since a persistent call holds its operation as a string such as
// "Ping".
FRAY_INVOKABLE(Listener, Ping);

// Wraps a typed accessor as an object reference, so that int, float and bool variables fit in one
// list of variables.
Class<variables::object>::Ref Ref(std::shared_ptr<Variable<>> accessor) {
    return Class<variables::object>::Ref(std::move(accessor));
}

TEST(DebugLogTask, FormatsTheVariablesOrLogsTheContentAsWritten) {
    NamedTable t;
    t.i = 3;
    t.f = 0.5f;
    struct Case {
        const char* label;
        std::string content;
        std::vector<Class<variables::object>::Ref> variables;
        std::string want;
    };
    // The second case shows that an empty variable list skips formatting altogether: "{0}" would
    // otherwise lack its argument and fail. In the third, the index picks the variable and not its
    // place in the text, so {1:F2} prints the float 0.5 as 0.50 ahead of the int.
    const Case cases[] = {
        {"one variable", "{0} apples", {Ref(std::make_shared<TableInt>())}, "3 apples"},
        {"no variables keeps the braces", "{0} apples", {}, "{0} apples"},
        {"a number format applies",
         "{1:F2} of {0}",
         {Ref(std::make_shared<TableInt>()), Ref(std::make_shared<TableFloat>())},
         "0.50 of 3"},
        {"an unbound reference is empty", "[{0}]", {Class<variables::object>::Ref()}, "[]"},
        {"a flag", "{0}", {Ref(std::make_shared<TableBool>())}, "False"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh capture for each case, so the comparison below sees the line of this case alone.
        testsupport::LogCapture log;
        DebugLogTask task;
        task.content = c.content;
        task.variables = c.variables;
        task.Do(&t);
        EXPECT_EQ(log.Lines(), Lines{c.want});
    }
}

TEST(DebugLogTask, AFormatWithoutItsArgumentFails) {
    testsupport::LogCapture log;
    NamedTable t;
    DebugLogTask task;
    task.content = "{1}";
    task.variables = {Ref(std::make_shared<TableInt>())};
    EXPECT_THROW(task.Do(&t), engine::FormatException);
    task.content = "{0}";
    // One variable over the limit fails even though "{0}" has its argument, so the count itself is
    // checked.
    task.variables.assign(DebugLogTask::kMaxVariables + 1, Ref(std::make_shared<TableInt>()));
    EXPECT_THROW(task.Do(&t), engine::FormatException);
    task.variables.resize(DebugLogTask::kMaxVariables);
    EXPECT_NO_THROW(task.Do(&t));
    // The single line comes from the last call, where the count is exactly at the limit. Neither
    // failing call logged a line before it threw.
    EXPECT_EQ(log.Lines(), Lines{"0"});
}

TEST(EngineEventTask, InvokesPersistentCallsThenListenersInOrder) {
    engine::PlayerLoop::Reset();
    testsupport::LogCapture log;
    TakeJournal();
    auto* one = engine::Node::Create("one")->AddComponent<Listener>();
    auto* two = engine::Node::Create("two")->AddComponent<Listener>();
    engine::Node* goneNode = engine::Node::Create("gone");
    auto* gone = goneNode->AddComponent<Listener>();
    EngineEventTask task;
    // Four entries for four outcomes: a normal call, a target destroyed before the run, an
    // operation that does not exist, and a normal call after both, which shows that neither stops
    // the list.
    task.engineEvent.persistentCalls = {{two, "Ping"}, {gone, "Ping"}, {one, "Missing"}, {one, "Ping"}};
    int added = 0;
    const auto listener = Delegate<void()>::From(&added, [&] { Journal().push_back("added"); });
    task.engineEvent.AddListener(listener);
    // Destroyed after it was listed, so the entry still points to it when the task runs. It is
    // skipped silently: the one error counted below belongs to "Missing".
    engine::Object::DestroyImmediate(goneNode);
    task.Do(nullptr);
    EXPECT_EQ(TakeJournal(), (Lines{"Ping two", "Ping one", "added"}));
    EXPECT_EQ(log.Errors().size(), 1u);  // the operation the class does not have
    task.engineEvent.RemoveListener(listener);
    // The count covers the persistent calls, including the two that cannot run. With the added
    // listener removed, 4 + 0 remain.
    EXPECT_EQ(task.engineEvent.listenerCount(), 4u);
    EngineEventTask empty;
    empty.Do(nullptr);
    EXPECT_EQ(TakeJournal(), Lines{});
    engine::PlayerLoop::Reset();
}

TEST(EngineEventTask, AListenerThatChangesTheListTakesEffectNextTime) {
    EngineEvent event;
    const auto second = Delegate<void()>::From(&event, [] { Journal().push_back("second"); });
    // Captures the event and the second delegate by reference, so both are declared before it and
    // must outlive the Invoke call.
    const auto first = Delegate<void()>::From(&Journal(), [&] {
        Journal().push_back("first");
        event.RemoveListener(second);
        event.AddListener(Delegate<void()>::From(&second, [] { Journal().push_back("third"); }));
    });
    event.AddListener(first);
    event.AddListener(second);
    event.Invoke();
    // The round runs over the list as it stood when Invoke began: "second" still runs although
    // "first" has just removed it, and "third" does not run yet.
    EXPECT_EQ(TakeJournal(), (Lines{"first", "second"}));
}

}  // namespace
