/*
 * Exercises the event bus: handlers are added to a dispatcher or to the global channel, a message
 * is sent, and the recorded calls are compared with the expected order. A send reaches the
 * dispatcher's own handlers, then the global ones, after which a pooled message goes back to its
 * pool unless someone retains it. Sends made while a handler runs are queued until that handler
 * returns, so several tests nest sends to pin down the order. Global handlers and message pools
 * are static state shared between tests, which is why the fixture clears both around each one.
 */
#include "core/game_event_dispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "common/log_capture.h"
#include "core/global_game_event.h"
#include "engine/exception.h"

namespace {

struct DamageEvent : GameEventOf<DamageEvent> {
    int amount = 0;
    // Counts Init calls. Create runs Init only on a message taken from the pool, so 0 marks a
    // newly made object and 1 an object reused once.
    int inits = 0;
    // Leaves amount alone on purpose of the pool test, which expects the value 12 to survive the
    // reuse.
    void Init() override { ++inits; }
};
struct DeathEvent : GameEventOf<DeathEvent> {};
struct OtherEvent : GameEventOf<OtherEvent> {};
// Has no GameEventOf base, so it serves as the class that the checked form of AddEventHandler must
// refuse.
struct NotAnEvent {};
// Classes used by one test each, so no other test has made lists for them.
struct UnheardEvent : GameEventOf<UnheardEvent> {};
struct LateHeardEvent : GameEventOf<LateHeardEvent> {};
struct RelistedEvent : GameEventOf<RelistedEvent> {};

using Calls = std::vector<std::string>;

class GameEventBusTest : public ::testing::Test {
protected:
    // Clearing before the test as well as after it keeps out global handlers and pooled messages
    // left by whatever ran earlier in the process. Tests that compare message addresses depend on
    // starting with empty pools.
    void SetUp() override { GlobalGameEvent::ClearHandlersAndCache(); }
    void TearDown() override { GlobalGameEvent::ClearHandlersAndCache(); }

    /// A plain handler that records `name`, identified by (this, name's slot).
    GameEventHandler Record(int slot, std::string name) {
        // The slot's address is the identity used for matching and the lambda plays no part in it.
        // A handler added as Record(0, "a") is therefore removed by Record(0, "ignored").
        return GameEventHandler::From(&m_slots[slot], [this, name] { calls.push_back(name); });
    }
    GameEventHandlerWithArgs RecordArgs(int slot, std::string name) {
        return GameEventHandlerWithArgs::From(&m_slots[slot], [this, name](const GameEventArgs& args) {
            calls.push_back(name);
            // Keeps a copy of the args so a test can check the sender, dispatcher and message
            // after the send has returned.
            seen.push_back(args);
        });
    }

    testsupport::LogCapture log;
    Calls calls;
    std::vector<GameEventArgs> seen;
    // The string is the dispatcher's data: handlers get it back through sender(), and ToString()
    // prints it.
    GameEventDispatcher unit{std::string("unit-7")};

private:
    // Only the addresses matter and the contents are not read. Slot numbers must stay below 16,
    // and handlers that are meant to be distinct need different slots.
    char m_slots[16] = {};
};

TEST_F(GameEventBusTest, DescendingPriorityFirstAddedFirstOnTies) {
    const int priorities[] = {0, 5, 5, 10, 0};
    const char* names[] = {"0a", "5a", "5b", "10", "0b"};
    // Added in the order 0a, 5a, 5b, 10, 0b. The highest priority goes first and equal priorities
    // keep their order of adding, so 5a stays ahead of 5b and 0a ahead of 0b.
    for (int i = 0; i < 5; ++i) unit.AddEventHandler<DamageEvent>(Record(i, names[i]), priorities[i]);
    // The typed form accepts a null message and still calls the handlers.
    unit.SendMessage<DamageEvent>(nullptr);
    EXPECT_EQ(calls, (Calls{"10", "5a", "5b", "0a", "0b"}));
}

TEST_F(GameEventBusTest, OwnHandlersThenGlobalOnesWithTheSendingDispatcher) {
    unit.AddEventHandler<DamageEvent>(RecordArgs(0, "own"));
    GlobalGameEvent::AddEventHandler<DamageEvent>(RecordArgs(1, "global"));
    // Created up front so that its address can be compared with the one the handlers were given.
    auto* message = GameEvent::Create<DamageEvent>();
    unit.SendMessage(message);
    EXPECT_EQ(calls, (Calls{"own", "global"}));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].dispatcher, &unit);
    EXPECT_EQ(std::any_cast<std::string>(seen[1].sender()), "unit-7");
    EXPECT_EQ(seen[1].message, message);
    // On the global channel each global handler hears it once.
    calls.clear();
    GlobalGameEvent::SendMessage<DamageEvent>();
    EXPECT_EQ(calls, (Calls{"global"}));
}

TEST_F(GameEventBusTest, SendFromAHandlerIsDeliveredBeforeTheNextHandler) {
    unit.AddEventHandler<DamageEvent>(GameEventHandler::From(this, [this] {
        calls.push_back("D1");
        unit.SendMessage<DeathEvent>();
        calls.push_back("D1 end");
    }));
    unit.AddEventHandler<DamageEvent>(Record(1, "D2"));
    unit.AddEventHandler<DeathEvent>(Record(2, "X1"));
    GlobalGameEvent::AddEventHandler<DeathEvent>(Record(3, "Xg"));
    unit.SendMessage<DamageEvent>();
    // The DeathEvent is only queued while D1 runs, so "D1 end" is recorded first. It is then
    // delivered in full, global leg included, before D2 hears the outer message.
    EXPECT_EQ(calls, (Calls{"D1", "D1 end", "X1", "Xg", "D2"}));
}

TEST_F(GameEventBusTest, QueuedSendsInterleaveFirstInFirstOut) {
    // H sends A then B; A has two handlers: A1, all of B, A2.
    unit.AddEventHandler<OtherEvent>(GameEventHandler::From(this, [this] {
        calls.push_back("H");
        unit.SendMessage<DamageEvent>();
        unit.SendMessage<DeathEvent>();
    }));
    unit.AddEventHandler<DamageEvent>(Record(1, "A1"));
    unit.AddEventHandler<DamageEvent>(Record(2, "A2"));
    unit.AddEventHandler<DeathEvent>(Record(3, "B1"));
    unit.AddEventHandler<DeathEvent>(Record(4, "B2"));
    unit.SendMessage<OtherEvent>();
    // When H returns, the queue holds A and then B. A starts with A1, and as B is still waiting at
    // that point it runs through B1 and B2 before A goes on to A2.
    EXPECT_EQ(calls, (Calls{"H", "A1", "B1", "B2", "A2"}));
}

TEST_F(GameEventBusTest, InstanceIsTheMessageOnlyDuringItsHandler) {
    auto* message = GameEvent::Create<DamageEvent>();
    GameEvent* during = nullptr;
    // A plain handler receives no arguments and reads the message from instance(). The pointer is
    // copied out here because instance() is null again once the send is over.
    unit.AddEventHandler<DamageEvent>(GameEventHandler::From(this, [&] { during = GameEvent::instance(); }));
    unit.SendMessage(message);
    EXPECT_EQ(during, message);
    EXPECT_EQ(GameEvent::instance(), nullptr);
}

TEST_F(GameEventBusTest, ThrowingHandlerIsLoggedAndTheMessageStillRecycled) {
    unit.AddEventHandler<DamageEvent>(
        GameEventHandler::From(this, [] { throw engine::InvalidOperationException("handler failed"); }));
    unit.AddEventHandler<DamageEvent>(Record(1, "after"));
    auto* message = GameEvent::Create<DamageEvent>();
    unit.SendMessage(message);
    EXPECT_EQ(calls, (Calls{"after"}));
    // The exception stops at the bus: it is logged once, does not reach the caller of SendMessage,
    // and does not keep the next handler from running.
    EXPECT_EQ(log.Texts(engine::LogType::Exception).size(), 1u);
    // A usage of 0, together with Create returning the same address below, shows that the throw
    // left no use count behind to keep the message out of its pool.
    EXPECT_EQ(message->usage, 0);
    GameEvent* reused = GameEvent::Create<DamageEvent>();
    EXPECT_EQ(reused, message);  // back in its pool
    reused->Recycle();
    // The sending state is static and outlives this send, so a handler that throws must not leave
    // it set for later ones.
    EXPECT_FALSE(GameEventSequence::sending());
}

TEST_F(GameEventBusTest, PoolReusesRecycledMessagesAfterInit) {
    auto* first = GameEvent::Create<DamageEvent>();
    EXPECT_TRUE(first->isPoolManaged);
    EXPECT_EQ(first->inits, 0);
    first->amount = 12;
    unit.SendMessage(first);  // nobody listens: still returns to the pool
    // Takes the recycled object out of the pool and runs Init on it, which raises inits from 0 to
    // 1.
    auto* again = GameEvent::Create<DamageEvent>();
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->inits, 1);
    EXPECT_EQ(again->amount, 12);  // fields are kept unless Init resets them
    // The pool's one object is in use as again, so Create has to make a new one.
    auto* fresh = GameEvent::Create<DamageEvent>();
    EXPECT_NE(fresh, again);
    again->Recycle();
    fresh->Recycle();
    // A message made by its constructor is never pooled.
    DamageEvent local;
    // This message lives on the stack. Were it put in a pool, the pool would hold a pointer that
    // dies with this scope.
    unit.SendMessage(&local);
    EXPECT_FALSE(local.isPoolManaged);
    GameEvent::ClearCache(GameEventType::Of<DamageEvent>());
    auto* afterClear = GameEvent::Create<DamageEvent>();
    // The new object is recognised by inits being 0 and not by its address, since the allocator
    // may hand out a freed address again.
    EXPECT_EQ(afterClear->inits, 0);
    afterClear->Recycle();
}

TEST_F(GameEventBusTest, MessageSentAgainAfterItsSendIsPooledOnce) {
    // Touching a message after its send is a caller error; it must still not give the pool two
    // owners of one object.
    auto* message = GameEvent::Create<DamageEvent>();
    unit.SendMessage(message);
    unit.SendMessage(message);
    // This is the third return of the same object, after the two sends. If each return added an
    // entry, the second Create below would yield message again while first still holds it.
    message->Recycle();
    auto* first = GameEvent::Create<DamageEvent>();
    auto* second = GameEvent::Create<DamageEvent>();
    EXPECT_EQ(first, message);
    EXPECT_NE(second, message);
    first->Recycle();
    second->Recycle();
}

TEST_F(GameEventBusTest, QueuedSendOfADispatcherDestroyedByTheHandlerIsDropped) {
    bool heardOnDoomed = false;
    GameEvent* queued = nullptr;
    unit.AddEventHandler<DamageEvent>(GameEventHandler::From(this, [&] {
        // Lives only until this handler returns, which is before the queue is worked through. By
        // the time the queued DeathEvent comes up, its dispatcher is gone.
        auto doomed = std::make_unique<GameEventDispatcher>(std::string("doomed"));
        doomed->AddEventHandler<DeathEvent>(
            GameEventHandler::From(&heardOnDoomed, [&] { heardOnDoomed = true; }));
        queued = GameEvent::Create<DeathEvent>();
        doomed->SendMessage(queued);  // queued: a handler is running
        // Queued behind the send that will be dropped, to show that dropping one entry does not
        // lose the ones after it.
        unit.SendMessage<OtherEvent>();
    }));
    unit.AddEventHandler<OtherEvent>(Record(1, "other"));
    unit.SendMessage<DamageEvent>();
    EXPECT_FALSE(heardOnDoomed);
    EXPECT_EQ(calls, (Calls{"other"}));  // the live dispatcher's queued send still arrives
    auto* again = GameEvent::Create<DeathEvent>();
    EXPECT_EQ(again, queued);  // the dropped message went back to its pool
    again->Recycle();
}

TEST_F(GameEventBusTest, DispatcherDestroyedDuringItsOwnSendIsNeverHandedOutAgain) {
    // A unit's handler (or a global one) destroys the unit and its dispatcher in the middle of the
    // send: the later handlers, own and global, still hear the message, without the dispatcher.
    for (const bool destroyInGlobalLeg : {false, true}) {
        SCOPED_TRACE(destroyInGlobalLeg ? "global leg" : "own leg");
        // The second round needs a clean global channel, or the global handler from the first
        // round would be called as well.
        GlobalGameEvent::ClearHandlersAndCache();
        calls.clear();
        seen.clear();
        auto doomed = std::make_unique<GameEventDispatcher>(std::string("doomed"));
        // Records its args before the reset, while the dispatcher still exists, and captures
        // doomed by reference so that the reset destroys the dispatcher that is sending.
        auto destroy = GameEventHandlerWithArgs::From(this, [&](const GameEventArgs& args) {
            calls.push_back("destroy");
            seen.push_back(args);
            doomed.reset();
        });
        if (destroyInGlobalLeg) {
            doomed->AddEventHandler<DamageEvent>(RecordArgs(0, "own"));
            GlobalGameEvent::AddEventHandler<DamageEvent>(destroy);
        } else {
            // In this case the walked list belongs to the dispatcher being destroyed, and its
            // remaining record, "own after", must still be called.
            doomed->AddEventHandler<DamageEvent>(destroy);
            doomed->AddEventHandler<DamageEvent>(RecordArgs(0, "own after"));
        }
        GlobalGameEvent::AddEventHandler<DamageEvent>(RecordArgs(1, "global"));
        auto* message = GameEvent::Create<DamageEvent>();
        doomed->SendMessage(message);
        EXPECT_EQ(doomed, nullptr);
        const Calls expected =
            destroyInGlobalLeg ? Calls{"own", "destroy", "global"} : Calls{"destroy", "own after", "global"};
        EXPECT_EQ(calls, expected);
        ASSERT_EQ(seen.size(), 3u);
        // Both layouts make three calls, with destroy second in the global leg and first in the
        // own leg. The copied pointer is compared with null and not followed, because the
        // dispatcher no longer exists.
        EXPECT_NE(seen[destroyInGlobalLeg ? 1 : 0].dispatcher, nullptr);  // alive when called
        EXPECT_EQ(seen[2].dispatcher, nullptr);
        EXPECT_FALSE(seen[2].sender().has_value());
        EXPECT_EQ(seen[2].message, message);
        EXPECT_EQ(GameEvent::Create<DamageEvent>(), message) << "the message still went back to its pool";
        // The Create in the check above took the message out of the pool, so it is given back here
        // through the pointer already held.
        message->Recycle();
    }
}

TEST_F(GameEventBusTest, RetainKeepsAMessageOutOfItsPoolUntilRelease) {
    GameEvent* kept = nullptr;
    unit.AddEventHandler<DamageEvent>(GameEventHandler::From(this, [&] {
        kept = GameEvent::instance();
        // Adds a hold of the handler's own. When delivery ends usage is therefore 1 and not 0, and
        // the message stays out of the pool until Release.
        GameEventExtension::Retain(kept);
    }));
    auto* message = GameEvent::Create<DamageEvent>();
    unit.SendMessage(message);
    EXPECT_EQ(kept->usage, 1);
    auto* other = GameEvent::Create<DamageEvent>();
    EXPECT_NE(other, message);
    // Goes back first on purpose: the later Release then puts message on top of other, which fixes
    // the order checked below.
    other->Recycle();
    GameEventExtension::Release(kept);
    // The pool is a stack: the message released last comes out first.
    GameEvent* firstOut = GameEvent::Create<DamageEvent>();
    GameEvent* secondOut = GameEvent::Create<DamageEvent>();
    EXPECT_EQ(firstOut, message);
    EXPECT_EQ(secondOut, other);
    firstOut->Recycle();
    secondOut->Recycle();
}

TEST_F(GameEventBusTest, SendOfAClassNobodyListsCompletesTheMessageAsADeliveryWould) {
    // No dispatcher has ever made a list for the class: a pooled message goes back to its pool,
    // a retained one stays out, and one made by its constructor is left alone.
    auto* pooled = GameEvent::Create<UnheardEvent>();
    unit.SendMessage(pooled);
    EXPECT_EQ(pooled->usage, 0);
    auto* again = GameEvent::Create<UnheardEvent>();
    EXPECT_EQ(again, pooled);
    GameEventExtension::Retain(again);
    unit.SendMessage(again);
    // Sending a retained message on either channel must leave its count as it was, so usage is
    // still the single hold from Retain after both sends.
    GlobalGameEvent::SendMessage(again);
    EXPECT_EQ(again->usage, 1);
    auto* other = GameEvent::Create<UnheardEvent>();
    EXPECT_NE(other, again);
    other->Recycle();
    GameEventExtension::Release(again);
    EXPECT_EQ(GameEvent::Create<UnheardEvent>(), again);
    again->Recycle();
    UnheardEvent local;
    unit.SendMessage(&local);
    EXPECT_EQ(local.usage, 0);
    EXPECT_FALSE(local.isPoolManaged);
}

TEST_F(GameEventBusTest, SendQueuedBeforeItsClassHasAListIsHeardOnceTheHandlerAddsOne) {
    // The handler sends a class nobody lists yet, then adds a handler for it: the queued send is
    // delivered after the handler returns, so it is heard.
    unit.AddEventHandler<DamageEvent>(GameEventHandler::From(this, [&] {
        // The class has no list yet, but the send may not be completed on the spot: handlers are
        // looked up at delivery, and the next statement adds one.
        unit.SendMessage<LateHeardEvent>();
        GlobalGameEvent::AddEventHandler<LateHeardEvent>(Record(1, "late"));
        calls.push_back("damage");
    }));
    unit.SendMessage<DamageEvent>();
    EXPECT_EQ(calls, (Calls{"damage", "late"}));
}

TEST_F(GameEventBusTest, ListsDroppedAndMadeAgainKeepEverySendHeard) {
    // Each list a dispatcher drops (cleared, or the dispatcher destroyed) leaves the others of the
    // class heard; a list made again is heard again.
    auto second = std::make_unique<GameEventDispatcher>(std::string("second"));
    auto third = std::make_unique<GameEventDispatcher>(std::string("third"));
    second->AddEventHandler<RelistedEvent>(Record(0, "second"));
    third->AddEventHandler<RelistedEvent>(Record(1, "third"));
    GlobalGameEvent::AddEventHandler<RelistedEvent>(Record(2, "global"));
    // The changes add up from one step to the next, so the order of the table matters and each
    // expected list assumes the steps before it.
    struct Step {
        const char* what;
        std::function<void()> change;
        Calls heard;  // by sends on second, third and unit, in that order
    };
    // In the first step second gives "second", "global", third gives "third", "global", and unit,
    // which has no list, gives just "global". In the last step second is gone, third has only the
    // global handler, and unit has its own and the global one.
    const Step steps[] = {
        {"all lists", [] {}, {"second", "global", "third", "global", "global"}},
        {"global cleared", [] { GlobalGameEvent::ClearHandlers(); }, {"second", "third"}},
        {"second destroyed", [&] { second.reset(); }, {"third"}},
        {"third cleared", [&] { third->ClearHandlers(); }, {}},
        {"global relisted",
         [&] { GlobalGameEvent::AddEventHandler<RelistedEvent>(Record(3, "global again")); },
         {"global again", "global again"}},
        {"unit listed",
         [&] { unit.AddEventHandler<RelistedEvent>(Record(4, "unit")); },
         {"global again", "unit", "global again"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        calls.clear();
        // The pointers are read after the change, so a destroyed second shows up as null and is
        // skipped.
        for (GameEventDispatcher* d : {second.get(), third.get(), &unit})
            if (d != nullptr) d->SendMessage<RelistedEvent>();
        EXPECT_EQ(calls, step.heard);
    }
}

TEST_F(GameEventBusTest, RemoveTakesTheFirstMatchingRecordAndListsStay) {
    unit.AddEventHandler<DamageEvent>(Record(0, "a"));
    unit.AddEventHandler<DamageEvent>(Record(0, "a-again"));   // same identity: same handler
    unit.AddEventHandler<DamageEvent>(RecordArgs(0, "args"));  // other kind, not matched
    // Removes one record, the earliest with this identity. That takes "a" and leaves "a-again",
    // although both were added under the same slot.
    unit.RemoveEventHandler<DamageEvent>(Record(0, "ignored"));
    unit.RemoveEventHandler<OtherEvent>(Record(0, "none"));  // no list: nothing
    unit.SendMessage<DamageEvent>();
    EXPECT_EQ(calls, (Calls{"a-again", "args"}));
    unit.RemoveEventHandler<DamageEvent>(Record(0, ""));
    unit.RemoveEventHandler<DamageEvent>(RecordArgs(0, ""));
    // Every record has been removed, yet the class still counts as listened: IsListened asks
    // whether a list exists, and removing handlers does not drop the list. ClearHandlers does.
    EXPECT_TRUE(unit.IsListened<DamageEvent>());
    EXPECT_FALSE(unit.IsListened<OtherEvent>());
    GlobalGameEvent::AddEventHandler<OtherEvent>(Record(1, "g"));
    EXPECT_TRUE(unit.IsListened<OtherEvent>());  // through the global channel
    unit.ClearHandlers();
    EXPECT_FALSE(unit.IsListened<DamageEvent>());
}

TEST_F(GameEventBusTest, RemovingTheNextRecordDuringAWalkSkipsItSafely) {
    unit.AddEventHandler<DamageEvent>(GameEventHandler::From(this, [this] {
        calls.push_back("first");
        // The walk is standing on the first record while the two after it are taken out, so it has
        // to find its way to "fourth" without touching either.
        unit.RemoveEventHandler<DamageEvent>(Record(1, ""));
        unit.RemoveEventHandler<DamageEvent>(Record(2, ""));
    }));
    unit.AddEventHandler<DamageEvent>(Record(1, "second"));
    unit.AddEventHandler<DamageEvent>(Record(2, "third"));
    unit.AddEventHandler<DamageEvent>(Record(3, "fourth"));
    unit.SendMessage<DamageEvent>();
    EXPECT_EQ(calls, (Calls{"first", "fourth"}));
    // The removed records are no longer counted: only "first" and "fourth" remain.
    EXPECT_EQ(unit.GetGameEvent(GameEventType::Of<DamageEvent>())->count(), 2u);
}

TEST_F(GameEventBusTest, ClearingHandlersDuringAWalkDoesNotFreeTheWalkedList) {
    unit.AddEventHandler<DamageEvent>(GameEventHandler::From(this, [this] {
        calls.push_back("first");
        // Drops the list the send is walking. The walk still finishes with the records it had, so
        // "second" is called, and the class is unlistened only for what comes after.
        unit.ClearHandlers();
    }));
    unit.AddEventHandler<DamageEvent>(Record(1, "second"));
    unit.SendMessage<DamageEvent>();
    EXPECT_EQ(calls, (Calls{"first", "second"}));
    EXPECT_FALSE(unit.IsListened<DamageEvent>());
}

TEST_F(GameEventBusTest, NonMessageClassIsRefusedOnlyByTheClassValueForm) {
    try {
        // Only this pairing of a class value with a plain handler checks the class. The typed form
        // and the form taking a handler with args accept NotAnEvent, as the last two checks show.
        unit.AddEventHandler(GameEventType::Of<NotAnEvent>(), Record(0, "x"));
        ADD_FAILURE() << "no exception";
    } catch (const engine::ArgumentException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Add Event Handle To Non Game Event Type: " + GameEventType::Of<NotAnEvent>().name());
    }
    // The base class itself is refused too; only classes derived from it count as messages.
    EXPECT_THROW(unit.AddEventHandler(GameEventType::Of<GameEvent>(), Record(0, "x")),
                 engine::ArgumentException);
    EXPECT_NO_THROW(unit.AddEventHandler<NotAnEvent>(Record(0, "x")));
    EXPECT_NO_THROW(unit.AddEventHandler(GameEventType::Of<NotAnEvent>(), RecordArgs(0, "x")));
}

TEST_F(GameEventBusTest, SendFromAnotherThreadDuringAHandlerIsDeliveredByTheDeliveringThread) {
    std::thread::id deliveredOn;
    unit.AddEventHandler<DamageEvent>(GameEventHandler::From(this, [this] {
        calls.push_back("damage");
        std::thread other([this] { unit.SendMessage<DeathEvent>(); });
        // The join also proves that a send from another thread does not wait for its delivery. If
        // it did, the two would block each other, as delivery cannot start before this handler
        // returns.
        other.join();  // its send was queued: nothing delivered yet
        calls.push_back("damage end");
    }));
    unit.AddEventHandler<DeathEvent>(GameEventHandler::From(this, [&] {
        calls.push_back("death");
        deliveredOn = std::this_thread::get_id();
    }));
    unit.SendMessage<DamageEvent>();
    EXPECT_EQ(calls, (Calls{"damage", "damage end", "death"}));
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

TEST_F(GameEventBusTest, HolderFormsActOnTheHoldersDispatcher) {
    struct Holder : IGameEventDispatcher {
        GameEventDispatcher own;
        GameEventDispatcher& dispatcher() override { return own; }
    } holder;
    IGameEventDispatcherExtension::AddEventHandler<DamageEvent>(holder, Record(0, "typed"));
    // Added second but with priority 1, so it is heard before "typed", which was added with the
    // default priority.
    IGameEventDispatcherExtension::AddEventHandler(holder, GameEventType::Of<DamageEvent>(),
                                                   Record(1, "value"), 1);
    holder.own.SendMessage<DamageEvent>();
    IGameEventDispatcherExtension::RemoveEventHandler(holder, GameEventType::Of<DamageEvent>(),
                                                      Record(1, ""));
    IGameEventDispatcherExtension::RemoveEventHandler<DamageEvent>(holder, Record(0, ""));
    // Both handlers are gone by now, so this send adds nothing and calls still holds the two names
    // from the first send.
    holder.own.SendMessage<DamageEvent>();
    EXPECT_EQ(calls, (Calls{"value", "typed"}));
}

TEST_F(GameEventBusTest, TextForms) {
    // A dispatcher built without data has nothing to print and falls back to this fixed text.
    EXPECT_EQ(GameEventDispatcher().ToString(), "Dataless Dispatcher");
    EXPECT_EQ(unit.ToString(), "unit-7");
    EXPECT_EQ(GameEventDispatcher::globalDispatcher().ToString(), "GlobalGameEvent");
    EXPECT_TRUE(GameEventDispatcher::globalDispatcher().isGlobalDispatcher());
    EXPECT_FALSE(unit.isGlobalDispatcher());
}

}  // namespace
