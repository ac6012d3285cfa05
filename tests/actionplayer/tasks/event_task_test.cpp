// The event task: where it subscribes, what it runs on a delivery, and that Exit (or its
// destruction) removes exactly its subscription, also when the dispatcher has gone.
#include "actionplayer/tasks/event_task.h"

#include <gtest/gtest.h>

#include "actionplayer/tasks/support/task_fixture.h"
#include "actionplayer/tasks/task_registration.h"
#include "engine/data_error.h"
#include "engine/node.h"
#include "engine/serializer.h"
#include "variables/object_handle.h"

namespace {

using namespace tasktest;
using Lines = std::vector<std::string>;

class TaskTestEvent : public GameEventOf<TaskTestEvent> {
public:
    int value = 0;
};
class OtherTestEvent : public GameEventOf<OtherTestEvent> {};

// The ids tie the event classes to the text that GameEventSelector takes, so MakeTask can name an
// event by string. They must stay in step with the strings used in the tests below.
FRAY_GAME_EVENT_ID(TaskTestEvent, "TskTstEvnt1");
FRAY_GAME_EVENT_ID(OtherTestEvent, "TskTstEvnt2");

/// A table that owns a dispatcher (whose sender is the table) and names another dispatcher owner.
class EventTable : public NamedTable, public IGameEventDispatcher {
public:
    // The sender is cast to IVariableTable* on purpose: std::any remembers the exact static type,
    // and the any_cast to IVariableTable* at the end of these tests would throw for an
    // EventTable*.
    explicit EventTable(std::string name)
        : NamedTable(name), m_dispatcher(static_cast<IVariableTable*>(this), name) {}
    GameEventDispatcher& dispatcher() override { return m_dispatcher; }
    // Null stands for "no dispatcher named". Tests change it between Enter and Exit to make the
    // same reference read something else.
    IGameEventDispatcher* owner = nullptr;

private:
    GameEventDispatcher m_dispatcher;
};

// Reads the owner from whichever table the task runs on, so the dispatcher is looked up anew on
// every read and not fixed when the task is built.
class OwnerVariable final : public Variable<IGameEventDispatcher*> {
public:
    IGameEventDispatcher* GetValue(IVariableTable* t) const override {
        return variables::As<EventTable>(t)->owner;
    }
    std::string variableName() const override { return "owner"; }
    std::type_index variableTableType() const override { return typeid(EventTable); }
};

// The list may be missing when nothing has subscribed to the event, which counts as zero
// listeners.
std::size_t Listeners(GameEventDispatcher& dispatcher) {
    const auto list = dispatcher.GetGameEvent(GameEventType::Of<TaskTestEvent>());
    return list ? list->count() : 0;
}

void Send(GameEventDispatcher& dispatcher) {
    dispatcher.SendMessage(GameEvent::Create<TaskTestEvent>());
}

// The dispatcher is left unset, which means the global one. An empty id gives a selector that
// names no event.
std::shared_ptr<EventTask> MakeTask(const std::string& name, const char* id = "TskTstEvnt1") {
    auto task = std::make_shared<EventTask>();
    task->gameEvent = GameEventSelector(id);
    task->task = std::make_shared<RecordInstant>(name);
    return task;
}

class EventTaskTest : public ::testing::Test {
protected:
    void SetUp() override { TakeJournal(); }
    // The global dispatcher outlives each test, so a subscription left behind would run in later
    // tests too. Checking it here makes the test that leaked fail, not a later one.
    void TearDown() override {
        EXPECT_EQ(Listeners(GameEventDispatcher::globalDispatcher()), 0u);
        TakeJournal();
    }
    GameEventDispatcher& global = GameEventDispatcher::globalDispatcher();
};

// The table passed to Enter only identifies the run; Do receives the table that sent the event.
// The journal therefore says "sender", not "running", and "-" where the sender stands for no
// table. The third send, after Exit, leaves no line.
TEST_F(EventTaskTest, WithoutADispatcherItListensGloballyAndRunsOnTheSender) {
    EventTable running("running"), sender("sender");
    auto task = MakeTask("t");
    EXPECT_FALSE(task->needCopy());
    EXPECT_FALSE(task->needUpdate());
    task->Enter(&running);
    EXPECT_EQ(Listeners(global), 1u);
    Send(sender.dispatcher());  // heard on the global channel
    Send(global);               // the global dispatcher's sender is no table
    task->Exit(&running);
    Send(sender.dispatcher());
    EXPECT_EQ(TakeJournal(), (Lines{"Do t sender", "Do t -"}));
}

// Here the reference is set but reads null, since running.owner was never assigned. That falls
// back to the global dispatcher just like an unset reference.
TEST_F(EventTaskTest, AReferenceThatReadsNoneMeansTheGlobalDispatcher) {
    EventTable running("running"), sender("sender");
    auto task = MakeTask("t");
    task->dispatcher = Class<IGameEventDispatcher*>::Ref(std::make_shared<OwnerVariable>());
    EXPECT_EQ(&task->ChooseDispatcher(&running), &global);
    task->Enter(&running);
    Send(sender.dispatcher());
    task->Exit(&running);
    EXPECT_EQ(TakeJournal(), (Lines{"Do t sender"}));
}

// The task has to remember where it subscribed, because asking the reference again at Exit would
// lead it to b. The foreign handler on b makes a wrong removal visible: b's count would drop from
// 1 to 0.
TEST_F(EventTaskTest, ExitLeavesTheDispatcherItSubscribedToAtEnter) {
    EventTable running("running"), a("a"), b("b");
    running.owner = &a;
    auto task = MakeTask("t");
    task->dispatcher = Class<IGameEventDispatcher*>::Ref(std::make_shared<OwnerVariable>());
    task->Enter(&running);
    EXPECT_EQ(Listeners(a.dispatcher()), 1u);
    running.owner = &b;  // the reference now reads another dispatcher
    b.dispatcher().AddEventHandler<TaskTestEvent>(GameEventHandler(+[] {}));
    task->Exit(&running);
    EXPECT_EQ(Listeners(a.dispatcher()), 0u);
    EXPECT_EQ(Listeners(b.dispatcher()), 1u);  // untouched
    Send(a.dispatcher());
    EXPECT_EQ(TakeJournal(), Lines{});
}

// The task outlives the dispatcher it subscribed to, so Exit must notice that it is gone and not
// follow a stale pointer. It still forgets the subscription, leaving a count of 0.
TEST_F(EventTaskTest, ADispatcherThatDiesBeforeExitIsLeftAlone) {
    EventTable running("running");
    auto owner = std::make_unique<EventTable>("owner");
    running.owner = owner.get();
    auto task = MakeTask("t");
    task->dispatcher = Class<IGameEventDispatcher*>::Ref(std::make_shared<OwnerVariable>());
    task->Enter(&running);
    Send(owner->dispatcher());
    owner.reset();  // the dispatcher and its handler lists go
    running.owner = nullptr;
    task->Exit(&running);  // nothing to remove, nothing touched
    EXPECT_EQ(task->subscriptionCount(), 0u);
    EXPECT_EQ(TakeJournal(), (Lines{"Do t owner"}));
}

// One task holds two subscriptions for the same table, one global and one at the owner, because
// the reference is set between the two Enter calls. Leaving the inner scope destroys the task
// without any Exit, and its destructor must clear both. The two sends afterwards check each
// dispatcher, and TearDown counts the global one again.
TEST_F(EventTaskTest, ATaskDestroyedWhileSubscribedRemovesItsHandlers) {
    EventTable running("running"), sender("sender");
    auto owner = std::make_unique<EventTable>("owner");
    running.owner = owner.get();
    {
        auto local = MakeTask("t");
        local->Enter(&running);  // global
        local->dispatcher = Class<IGameEventDispatcher*>::Ref(std::make_shared<OwnerVariable>());
        local->Enter(&running);  // the owner's
        EXPECT_EQ(Listeners(owner->dispatcher()), 1u);
    }
    EXPECT_EQ(Listeners(owner->dispatcher()), 0u);
    Send(sender.dispatcher());
    Send(owner->dispatcher());
    EXPECT_EQ(TakeJournal(), Lines{});
}

// The handler is removed while its own delivery is still under way. First the instant task calls
// Exit, then it drops the last owner of the event task, which destroys it in the middle of the
// call. The local record pointer keeps the instant task and its action alive through that.
TEST_F(EventTaskTest, AnInstantTaskMayEndOrReleaseItsEventTaskDuringTheDelivery) {
    EventTable running("running"), sender("sender");
    std::shared_ptr<EventTask> task = MakeTask("t");
    auto record = std::dynamic_pointer_cast<RecordInstant>(task->task);
    record->action = [&](IVariableTable*) { task->Exit(&running); };
    task->Enter(&running);
    Send(sender.dispatcher());
    Send(sender.dispatcher());  // unsubscribed by the first delivery
    EXPECT_EQ(TakeJournal(), (Lines{"Do t sender"}));

    record->action = [&](IVariableTable*) { task.reset(); };  // the last owner lets go
    std::weak_ptr<EventTask> watch = task;
    task->Enter(&running);
    Send(sender.dispatcher());
    // An expired pointer shows that the delivery itself left no owner behind that would keep the
    // task subscribed.
    EXPECT_TRUE(watch.expired());
    Send(sender.dispatcher());
    EXPECT_EQ(TakeJournal(), (Lines{"Do t sender"}));
}

// Subscriptions are kept per table, so Exit for a leaves b's in place. The journal names only the
// sender, so the count tells the story: two runs from the first send, one from the second, none
// from the third, three in all.
TEST_F(EventTaskTest, ASharedTaskOnTwoTablesExitsEachRunSeparately) {
    EventTable a("a"), b("b"), sender("sender");
    auto task = MakeTask("t");
    task->Enter(&a);
    task->Enter(&b);
    Send(sender.dispatcher());
    task->Exit(&a);
    Send(sender.dispatcher());
    task->Exit(&b);
    task->Exit(&b);  // a second exit finds nothing
    Send(sender.dispatcher());
    EXPECT_EQ(TakeJournal(), (Lines{"Do t sender", "Do t sender", "Do t sender"}));
}

// The low task enters first, so the order of subscription alone would run it first. The higher
// number wins instead.
TEST_F(EventTaskTest, PriorityOrdersTheRuns) {
    EventTable running("running"), sender("sender");
    auto low = MakeTask("low");
    auto high = MakeTask("high");
    high->priority = 5;
    low->Enter(&running);
    high->Enter(&running);
    Send(sender.dispatcher());
    low->Exit(&running);
    high->Exit(&running);
    EXPECT_EQ(TakeJournal(), (Lines{"Do high sender", "Do low sender"}));
}

// The held task asks for a copy, so the event task is copied as well. Both are subscribed when the
// event is sent, and each instant task counts its own runs: a shared one would show 2 instead of 1
// and 1.
TEST_F(EventTaskTest, ACopyListensLikeTheAuthoredTaskWithItsOwnInstantTask) {
    EventTable running("running"), sender("sender");
    auto authored = MakeTask("unused");
    authored->task = std::make_shared<CopiedRecordInstant>("c");
    authored->priority = 3;
    authored->Enter(&running);
    auto copy = std::dynamic_pointer_cast<EventTask>(GetCopy(DurationalTaskPtr(authored)));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, authored);
    EXPECT_EQ(copy->priority, 3);
    EXPECT_EQ(copy->gameEvent.hash, "TskTstEvnt1");
    EXPECT_NE(copy->task, authored->task);
    EXPECT_EQ(copy->subscriptionCount(), 0u);  // the authored task's subscription stays its own
    copy->Enter(&running);
    Send(sender.dispatcher());
    EXPECT_EQ(dynamic_cast<CopiedRecordInstant&>(*copy->task).runs, 1);
    EXPECT_EQ(dynamic_cast<CopiedRecordInstant&>(*authored->task).runs, 1);
    copy->Exit(&running);
    authored->Exit(&running);
    // The run counters already gave the result, so the journal is only emptied.
    TakeJournal();
}

// Three ways to stay silent: a different event, a selector without an event, and an event task
// that holds no task to run. Exit must cope with each, including the one that never subscribed.
TEST_F(EventTaskTest, OtherEventsAndAnEmptySelectorSubscribeNothing) {
    EventTable running("running"), sender("sender");
    auto other = MakeTask("other", "TskTstEvnt2");
    auto none = MakeTask("none", "");
    auto noTask = MakeTask("x");
    noTask->task = nullptr;
    other->Enter(&running);
    none->Enter(&running);
    noTask->Enter(&running);
    EXPECT_EQ(none->subscriptionCount(), 0u);
    Send(sender.dispatcher());  // only noTask hears it, and ignores it
    other->Exit(&running);
    none->Exit(&running);
    noTask->Exit(&running);
    EXPECT_EQ(TakeJournal(), Lines{});
}

TEST_F(EventTaskTest, ReadingRefusesAnUnknownEventId) {
    // The reader looks up the class by its "$type" text, so the types have to be registered before
    // the first read.
    RegisterTaskTypes();
    const nlohmann::json good = {
        {"$type", "ActionPlayer.EventTask"}, {"gameEvent", {{"hash", "TskTstEvnt1"}}}, {"priority", 2}};
    auto task = engine::ReadPolymorphic<IDurationalTask>(good, "t.json");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(dynamic_cast<EventTask&>(*task).priority, 2);

    const nlohmann::json bad = {{"$type", "ActionPlayer.EventTask"},
                                {"gameEvent", {{"hash", "NoSuchEvent"}}}};
    try {
        engine::ReadPolymorphic<IDurationalTask>(bad, "t.json");
        FAIL() << "an unknown event id was accepted";
    } catch (const engine::DataError& e) {
        // The error points at the object that holds the id, not at the hash inside it, while the
        // message quotes the unknown id so that the author of the data can find it.
        EXPECT_EQ(e.path(), "/gameEvent");
        EXPECT_NE(std::string(e.what()).find("NoSuchEvent"), std::string::npos);
    }
}

// std::any matches exact types only, so every pointer type that may stand for a table needs its
// own case. The casts in the list choose which type is stored; without them several rows would
// test the same thing. A text, a plain node and an empty value give null.
TEST(TableOfSender, ReadsTheSenderKindsThatStandForATable) {
    NamedTable table("t");
    engine::Node* node = engine::Node::Create("n");
    auto* component = node->AddComponent<TableComponent>();
    struct Case {
        const char* label;
        std::any sender;
        IVariableTable* want;
    };
    const Case cases[] = {
        {"nothing", std::any(), nullptr},
        {"a table", std::any(static_cast<IVariableTable*>(&table)), &table},
        {"an exporter", std::any(static_cast<IVariableExporter*>(&table)), &table},
        {"a component", std::any(static_cast<engine::Component*>(component)), component},
        {"an engine object", std::any(static_cast<engine::Object*>(component)), component},
        {"an object handle", std::any(variables::ObjectHandle::Of(&table)), &table},
        {"a boxed object", std::any(variables::Box<IVariableTable*>(&table)), &table},
        {"a text", std::any(std::string("GlobalGameEvent")), nullptr},
        {"an engine object that is no table", std::any(static_cast<engine::Object*>(node)), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(TableOfSender(c.sender), c.want);
    }
    engine::Object::DestroyImmediate(node);
}

// Only the first event, with value 7, is delivered: the second comes after End and would add a 0
// to the list. The listener is then started once more and left running, so that its destructor has
// something to remove.
TEST(BaseOnEventOf, RaisesCallbacksAndRemembersTheLastEvent) {
    EventTable sender("sender");
    std::vector<int> seen;
    {
        BaseOnEventOf<TaskTestEvent> listener;
        listener.AddOnEvent(IOnEvent::Callback::From(&seen, [&](const GameEventArgs& args) {
            seen.push_back(static_cast<TaskTestEvent*>(args.message)->value);
        }));
        listener.Start(sender.dispatcher());
        auto* message = GameEvent::Create<TaskTestEvent>();
        message->value = 7;
        sender.dispatcher().SendMessage(message);
        EXPECT_EQ(BaseOnEvent::message(), message);  // held after the delivery
        EXPECT_EQ(std::any_cast<IVariableTable*>(BaseOnEvent::sender()), &sender);
        listener.End(sender.dispatcher());
        sender.dispatcher().SendMessage(GameEvent::Create<TaskTestEvent>());
        listener.Start(sender.dispatcher());  // removed again by its destructor
    }
    EXPECT_EQ(Listeners(sender.dispatcher()), 0u);
    EXPECT_EQ(seen, (std::vector<int>{7}));
    // The last event is static and outlives the listener, so it is cleared here and does not carry
    // over into other tests.
    BaseOnEvent::ClearLast();
    EXPECT_EQ(BaseOnEvent::message(), nullptr);
}

}  // namespace
