// The development table component: what it logs when it starts, its modification table and the
// event it sends.
#include "dev/new_var_table_test.h"

#include <gtest/gtest.h>

#include "actionplayer/tasks/task.h"
#include "common/log_capture.h"
#include "engine/exception.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "variables/variable_catalog.h"
#include "variables/variable_index.h"

namespace {

using testsupport::LogCapture;

class PlainComponent : public engine::Component {};

// Owns the node and, through it, the component under test. Members are initialised in the order of
// declaration, so the node has to stay above the component that is added to it. Nothing has
// started once the fixture is built: the tests can still set fields, and the first frame then runs
// the start-up code.
struct Fixture {
    engine::Node* node = engine::Node::Create("tester");
    NewVarTableTest* test = node->AddComponent<NewVarTableTest>();
    ~Fixture() { engine::Object::DestroyImmediate(node); }
};

TEST(NewVarTableTest, LogsEachReadWhenItStarts) {
    LogCapture log;
    // The singleton must exist before the frame runs, since one of the logged reads goes through
    // it.
    TestSingletonVT singleton;
    singleton.testValue = 42;
    Fixture f;
    f.test->tableA.testField0 = 7;
    f.test->tableB.testField0 = -8;
    engine::PlayerLoop::RunFrame(0.0f);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "string 7 vs -8",
                               "Test Singleton Value 42",
                               "Test Static Value 125",  // set when the TestVTB was created
                               "TestVTB Ref On TestVTA null",
                               "TestVTB Ref On TestVTB TestVTB",
                               "TestVTB Ref On Component null",
                           }));
    EXPECT_FALSE(log.Has(engine::LogType::Exception));
    // The test left this member empty, so the component has filled in itself. It is no TestVTB,
    // which explains the last logged line.
    EXPECT_EQ(f.test->tableA.testScriptComponent.get(), f.test);
}

TEST(NewVarTableTest, AnAuthoredComponentIsReadAsItIs) {
    LogCapture log;
    TestSingletonVT singleton;
    Fixture f;
    auto* plain = f.node->AddComponent<PlainComponent>();
    f.test->tableA.testScriptComponent = plain;
    engine::PlayerLoop::RunFrame(0.0f);
    // A fatal check, because the next line indexes the sixth entry.
    ASSERT_EQ(log.Lines().size(), 6u);
    EXPECT_EQ(log.Lines()[5], "TestVTB Ref On Component null");
    EXPECT_EQ(f.test->tableA.testScriptComponent.get(), plain);  // not replaced
}

// The string comparison is logged first, then the singleton read throws and the later lines never
// appear. The exception does not leave RunFrame; it turns up in the captured log.
TEST(NewVarTableTest, WithoutASingletonTheRunStopsAtThatRead) {
    LogCapture log;
    Fixture f;
    engine::PlayerLoop::RunFrame(0.0f);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"string 0 vs 0"}));
    EXPECT_TRUE(log.Has(engine::LogType::Exception));
}

TEST(NewVarTableTest, IsATableWithALazyModificationTable) {
    Fixture f;
    EXPECT_EQ(f.test->name(), "tester");
    EXPECT_EQ(f.test->variableTable(), f.test);
    // No frame has run yet, so the table is available before the component starts. The second call
    // must return the same object, or modifications registered earlier would be lost.
    NumericModTable* mods = f.test->modTable();
    ASSERT_NE(mods, nullptr);
    EXPECT_EQ(f.test->modTable(), mods);
}

TEST(NewVarTableTest, SendsTheTestEventThroughItsOwnDispatcher) {
    Fixture f;
    Struct<std::int32_t>::Ref value(
        VariableCatalog::Instance().Create(VariableTypeInfo::GetVariableType("TestGameEvent.testGameEvent")));
    std::vector<std::int32_t> seen;
    // The handler takes no argument and reaches the event's value through the accessor, which
    // works only while the event is being dispatched.
    auto handler = GameEventHandler::From(&seen, [&] { seen.push_back(value.GetValue(nullptr)); });
    f.test->dispatcher().AddEventHandler<TestGameEvent>(handler);
    f.test->SendTestGameEvent();
    f.test->SendTestGameEvent();
    EXPECT_EQ(seen, (std::vector<std::int32_t>{125, 125}));
    EXPECT_THROW(value.GetValue(nullptr), engine::NullReferenceException);  // outside the handler
    f.test->dispatcher().RemoveEventHandler<TestGameEvent>(handler);
}

// Reads the development event's field through its accessor on each run.
class ReadEventTask : public ActionPlayer::SingletonInstantTask {
public:
    // One entry per run: the name of the table the task was given, or "-" for none, and the value
    // it read.
    std::vector<std::pair<std::string, std::int32_t>> seen;
    void Do(IVariableTable* table) override {
        // Reading with no event in progress throws before anything is stored, so each entry proves
        // that the task ran inside a dispatch.
        Struct<std::int32_t>::Ref value(VariableCatalog::Instance().Create(
            VariableTypeInfo::GetVariableType("TestGameEvent.testGameEvent")));
        seen.emplace_back(table ? table->name() : "-", value.GetValue(nullptr));
    }
};

// The dispatcher may have no list for this event type, which counts as zero listeners.
std::size_t TestEventListeners(GameEventDispatcher& dispatcher) {
    const auto list = dispatcher.GetGameEvent(GameEventType::Of<TestGameEvent>());
    return list ? list->count() : 0;
}

TEST(NewVarTableTest, ItsEventTaskListensOnItsOwnDispatcherFromItsStart) {
    LogCapture log;
    // Needed even though the test does not read it: without a singleton the start-up code stops at
    // that read with an exception.
    TestSingletonVT singleton;
    Fixture f;
    auto reader = std::make_shared<ReadEventTask>();
    f.test->eventTask->task = reader;
    // Events are not kept for later listeners. This one is lost, which is why a single entry is
    // expected at the end although two events are sent.
    f.test->SendTestGameEvent();  // before Start: not listening yet
    engine::PlayerLoop::RunFrame(0.0f);
    EXPECT_EQ(TestEventListeners(f.test->dispatcher()), 1u);
    f.test->SendTestGameEvent();
    EXPECT_EQ(reader->seen, (std::vector<std::pair<std::string, std::int32_t>>{{"tester", 125}}));
}

TEST(NewVarTableTest, ItsEventTaskIsExitedWhenItIsDestroyed) {
    LogCapture log;
    TestSingletonVT singleton;
    // Held outside the inner scope so that its records can still be checked after the component is
    // gone.
    auto reader = std::make_shared<ReadEventTask>();
    {
        Fixture f;
        // An empty reference makes the task listen on the global dispatcher. That dispatcher
        // outlives the component, so a listener left behind would keep reacting in later tests.
        f.test->eventTask->dispatcher = Class<IGameEventDispatcher*>::Ref();  // the global dispatcher
        f.test->eventTask->task = reader;
        engine::PlayerLoop::RunFrame(0.0f);
        EXPECT_EQ(TestEventListeners(GameEventDispatcher::globalDispatcher()), 1u);
        f.test->SendTestGameEvent();  // heard globally, with the component as sender
    }
    EXPECT_EQ(TestEventListeners(GameEventDispatcher::globalDispatcher()), 0u);
    // Sent after the component's destruction, this message must add no further entry to the one
    // recorded inside the scope.
    GameEventDispatcher::globalDispatcher().SendMessage(GameEvent::Create<TestGameEvent>());
    EXPECT_EQ(reader->seen.size(), 1u);
    EXPECT_EQ(reader->seen[0].first, "tester");
}

}  // namespace
