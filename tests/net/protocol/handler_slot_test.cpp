/*
 * Exercises a handler slot on its own, without a hub or a decoder. The first tests look at the
 * handler list: its order, removal by owner, changes made during a delivery and a handler that
 * throws. The others follow the messages a slot hands out: once the last shared pointer goes, the
 * object returns to an idle pool and is reset for the next request, while a message somebody still
 * holds stays as it is. That return may happen on another thread or after the slot itself has
 * gone.
 */
#include "net/protocol/handler_slot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace client::Net {
namespace {

struct Note {
    int value = 0;
};

TEST(HandlerSlot, SetReplacesAddAppendsRemoveTakesTheLastOfItsOwner) {
    HandlerSlot<Note> slot;
    std::vector<std::string> calls;
    // Each handler copies its own tag but shares `calls`, so the vector records which handlers ran
    // and in what order.
    auto handler = [&](std::string tag) {
        return [&calls, tag](const std::shared_ptr<Note>&, int, PacketSender) { calls.push_back(tag); };
    };
    int ownerA = 0, ownerB = 0;
    slot.Set(handler("first"));
    slot.Set(handler("set"));
    slot.Add(&ownerA, handler("a1"));
    slot.Add(&ownerB, handler("b"));
    slot.Add(&ownerA, handler("a2"));
    // Takes out a2, the newest handler of this owner, and leaves a1 in its place ahead of b.
    slot.Remove(&ownerA);
    slot.Invoke(std::make_shared<Note>(), 0, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"set", "a1", "b"}));

    slot.Remove(&ownerA);
    slot.Remove(&ownerA);  // nothing left under A: no change
    calls.clear();
    slot.Invoke(std::make_shared<Note>(), 0, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"set", "b"}));

    // Setting null clears the whole slot, including b, which had been added under another owner.
    slot.Set(nullptr);
    EXPECT_TRUE(slot.empty());
}

TEST(HandlerSlot, ChangesDuringADeliveryApplyFromTheNextOne) {
    HandlerSlot<Note> slot;
    int owner = 0;
    int late = 0;
    // The handler removes itself and then still uses its captures for the Add, so Invoke has to
    // keep the running handler alive although it has left the slot.
    slot.Add(&owner, [&](const std::shared_ptr<Note>&, int, PacketSender) {
        slot.Remove(&owner);
        slot.Add(&late, [&](const std::shared_ptr<Note>&, int, PacketSender) { ++late; });
    });
    slot.Invoke(std::make_shared<Note>(), 0, 0);
    EXPECT_EQ(late, 0);
    slot.Invoke(std::make_shared<Note>(), 0, 0);
    EXPECT_EQ(late, 1);
    // Only the late handler remains: the first one ran once, and the second delivery added
    // nothing.
    EXPECT_EQ(slot.size(), 1u);
}

TEST(HandlerSlot, AThrowingHandlerStopsTheOnesAfterIt) {
    HandlerSlot<Note> slot;
    bool after = false;
    // Both handlers use a null owner. The second Add does not replace the first, since owners need
    // not be unique.
    slot.Add(nullptr,
             [](const std::shared_ptr<Note>&, int, PacketSender) { throw std::runtime_error("boom"); });
    slot.Add(nullptr, [&](const std::shared_ptr<Note>&, int, PacketSender) { after = true; });
    EXPECT_THROW(slot.Invoke(std::make_shared<Note>(), 0, 0), std::runtime_error);
    EXPECT_FALSE(after);
}

// The list is there to show that a reset empties a message without giving up the memory it has
// grown.
struct Frame {
    int value = 0;
    std::vector<std::uint8_t> bytes;
};

TEST(HandlerSlotMessages, AReleasedMessageServesTheNextPacketInItsFreshState) {
    HandlerSlot<Frame> slot;
    // A raw pointer remembers the address without keeping the message in use; a shared pointer
    // would stop it from going back to the pool.
    const Frame* first = nullptr;
    {
        auto m = slot.NewMessage();
        first = m.get();
        m->value = 7;
        m->bytes.assign(100, 0xAB);
    }
    EXPECT_EQ(slot.idleMessages(), 1u);
    auto again = slot.NewMessage();
    EXPECT_EQ(again.get(), first) << "the object is reused";
    EXPECT_EQ(again->value, 0);
    EXPECT_TRUE(again->bytes.empty());
    EXPECT_GE(again->bytes.capacity(), 100u) << "its list keeps its storage";
    // The pool keeps no shared copy of a message it has handed out, so the caller is the sole
    // owner.
    EXPECT_EQ(again.use_count(), 1);
}

TEST(HandlerSlotMessages, AKeptMessageIsNeverReusedOrChanged) {
    HandlerSlot<Frame> slot;
    std::vector<std::shared_ptr<Frame>> kept;
    std::weak_ptr<Frame> watched;
    // Values 0, 2 and 4 are kept, 3 is only watched, and 1 and 5 are dropped. Dropped objects
    // become free for the following rounds, which must not touch the kept ones.
    slot.Add(nullptr, [&](const std::shared_ptr<Frame>& m, int, PacketSender) {
        if (m->value % 2 == 0) kept.push_back(m);
        if (m->value == 3) watched = m;
    });
    for (int i = 0; i < 6; ++i) {
        auto m = slot.NewMessage();
        m->value = i;
        m->bytes.assign(static_cast<std::size_t>(i) + 1, static_cast<std::uint8_t>(i));
        slot.Invoke(m, 0, 0);
    }
    ASSERT_EQ(kept.size(), 3u);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        // Index 1, for example, must still hold the value 2 and three bytes of 2.
        const int value = static_cast<int>(2 * k);
        EXPECT_EQ(kept[k]->value, value);
        EXPECT_EQ(kept[k]->bytes, std::vector<std::uint8_t>(static_cast<std::size_t>(value) + 1,
                                                            static_cast<std::uint8_t>(value)));
    }
    EXPECT_TRUE(watched.expired()) << "a weak pointer sees the message go, never a later packet";
    // This message may occupy the very object that was watched. Expiry therefore has to follow the
    // hand-out, not the object's memory.
    auto later = slot.NewMessage();
    later->value = 99;
    EXPECT_EQ(watched.lock(), nullptr);
}

TEST(HandlerSlotMessages, IdleObjectsAreBoundedAndAMessageMayOutliveItsSlot) {
    std::shared_ptr<Frame> survivor;
    {
        HandlerSlot<Frame> slot;
        std::vector<std::shared_ptr<Frame>> many;
        // All 20 are in use together, so none can be a reused one, and clearing the vector returns
        // more objects than the pool keeps.
        for (int i = 0; i < 20; ++i) many.push_back(slot.NewMessage());
        many.clear();
        EXPECT_EQ(slot.idleMessages(), MessagePool<Frame>::kMaxIdle);
        survivor = slot.NewMessage();
        survivor->bytes.assign(10, 1);
    }
    // The slot is gone; the message and its pool stay until this last copy goes.
    EXPECT_EQ(survivor->bytes.size(), 10u);
    survivor.reset();
}

TEST(HandlerSlotMessages, MessagesReleasedOnAnotherThreadReturnSafely) {
    HandlerSlot<Frame> slot;
    std::mutex handOverMutex;
    std::vector<std::shared_ptr<Frame>> handOver;
    std::atomic<bool> done{false};
    std::thread consumer([&] {
        while (!done.load()) {
            std::vector<std::shared_ptr<Frame>> taken;
            {
                std::lock_guard lock(handOverMutex);
                // Swapping under the lock keeps it short. The messages are checked and released
                // outside it, while the main thread may be calling NewMessage.
                taken.swap(handOver);
            }
            for (const auto& m : taken) EXPECT_EQ(m->bytes.size(), static_cast<std::size_t>(m->value % 7));
        }
    });
    for (int i = 0; i < 20000; ++i) {
        auto m = slot.NewMessage();
        // Also holds for an object that the consumer released, so the reset must be visible to
        // this thread.
        EXPECT_EQ(m->value, 0);
        m->value = i;
        // The length follows from the value, so the consumer can detect a message changed after
        // hand-over: i = 10 gives 3 bytes.
        m->bytes.assign(static_cast<std::size_t>(i % 7), 5);
        std::lock_guard lock(handOverMutex);
        handOver.push_back(std::move(m));
    }
    done = true;
    // The join must come before the locals that the consumer uses by reference are destroyed.
    // Messages it did not pick up are released with the vector.
    consumer.join();
}

}  // namespace
}  // namespace client::Net
