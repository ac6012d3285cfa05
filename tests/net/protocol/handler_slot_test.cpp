#include "net/protocol/handler_slot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace client::Net {
namespace {

struct Note {
    int value = 0;
};

TEST(HandlerSlot, SetReplacesAddAppendsRemoveTakesTheLastOfItsOwner) {
    HandlerSlot<Note> slot;
    std::vector<std::string> calls;
    auto handler = [&](std::string tag) {
        return [&calls, tag](const std::shared_ptr<Note>&, int, PacketSender) { calls.push_back(tag); };
    };
    int ownerA = 0, ownerB = 0;
    slot.Set(handler("first"));
    slot.Set(handler("set"));
    slot.Add(&ownerA, handler("a1"));
    slot.Add(&ownerB, handler("b"));
    slot.Add(&ownerA, handler("a2"));
    slot.Remove(&ownerA);
    slot.Invoke(std::make_shared<Note>(), 0, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"set", "a1", "b"}));

    slot.Remove(&ownerA);
    slot.Remove(&ownerA);  // nothing left under A: no change
    calls.clear();
    slot.Invoke(std::make_shared<Note>(), 0, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"set", "b"}));

    slot.Set(nullptr);
    EXPECT_TRUE(slot.empty());
}

TEST(HandlerSlot, ChangesDuringADeliveryApplyFromTheNextOne) {
    HandlerSlot<Note> slot;
    int owner = 0;
    int late = 0;
    slot.Add(&owner, [&](const std::shared_ptr<Note>&, int, PacketSender) {
        slot.Remove(&owner);
        slot.Add(&late, [&](const std::shared_ptr<Note>&, int, PacketSender) { ++late; });
    });
    slot.Invoke(std::make_shared<Note>(), 0, 0);
    EXPECT_EQ(late, 0);
    slot.Invoke(std::make_shared<Note>(), 0, 0);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(slot.size(), 1u);
}

TEST(HandlerSlot, AThrowingHandlerStopsTheOnesAfterIt) {
    HandlerSlot<Note> slot;
    bool after = false;
    slot.Add(nullptr,
             [](const std::shared_ptr<Note>&, int, PacketSender) { throw std::runtime_error("boom"); });
    slot.Add(nullptr, [&](const std::shared_ptr<Note>&, int, PacketSender) { after = true; });
    EXPECT_THROW(slot.Invoke(std::make_shared<Note>(), 0, 0), std::runtime_error);
    EXPECT_FALSE(after);
}

}  // namespace
}  // namespace client::Net
