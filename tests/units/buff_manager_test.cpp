/*
 * Checks the order and lifetime rules of ActorBuffManager with a buff that writes its calls into a
 * log. The fixture holds that log and hands instances over to the manager, which calls Enter,
 * UpdateBuff and Exit on them. A test then ticks the battle and compares the log, buffList and the
 * lookup by key. Starting a buff already logs its enter call, so the test of later calls clears
 * the log first.
 */
#include "units/buff_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "units/buff.h"
#include "units/support/loadout_battle.h"

namespace {

// An instance that runs for a number of updates and records its calls.
class CountedBuff : public BaseBuffInstance {
public:
    CountedBuff(std::vector<std::string>& calls, std::string name, int updates)
        : m_calls(calls), m_name(std::move(name)), m_left(updates) {}
    BaseBuffSO* baseBuffSO() const override { return nullptr; }
    void Enter() override { m_calls.push_back("enter " + m_name); }
    bool UpdateBuff() override {
        m_calls.push_back("update " + m_name);
        // The count drops before the comparison, so an instance built with 1 returns false from
        // its first update and is exited in that same tick. With 2, the first update leaves 1 and
        // returns true.
        return --m_left > 0;
    }
    void Exit() override { m_calls.push_back("exit " + m_name); }

private:
    std::vector<std::string>& m_calls;
    std::string m_name;
    int m_left;
};

class BuffManagerTest : public loadouttest::LoadoutBattle {
protected:
    void SetUp() override {
        LoadoutBattle::SetUp();
        manager = Add<ActorBuffManager>("Buffs");
        Start();
    }
    BaseBuffInstance* StartCounted(const std::string& name, int updates, std::uint64_t key = 0) {
        auto instance = std::make_unique<CountedBuff>(calls, name, updates);
        instance->key = key;
        return manager->StartBuff(std::move(instance));
    }
    ActorBuffManager* manager = nullptr;
    std::vector<std::string> calls;
};

TEST_F(BuffManagerTest, EveryInstanceGetsOneUpdatePerTickAndEndedOnesAreExited) {
    StartCounted("a", 1);
    StartCounted("b", 2);
    StartCounted("c", 1);
    calls.clear();
    Tick();
    // The walk goes from the newest instance to the oldest, and an ended one is exited before the
    // next is updated. Removing c must not make the walk miss b.
    EXPECT_EQ(calls, (std::vector<std::string>{"update c", "exit c", "update b", "update a", "exit a"}));
    calls.clear();
    Tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"update b", "exit b"}));
    EXPECT_TRUE(manager->buffList.empty());
}

TEST_F(BuffManagerTest, ADuplicatedKeyIsLoggedAndTheNewerInstanceTakesTheIndex) {
    // With a single update the older instance ends in the first tick, while the newer one still
    // has two left.
    BaseBuffInstance* older = StartCounted("old", 1, 42);
    BaseBuffInstance* newer = StartCounted("new", 3, 42);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Buff Instance Key 42 Duplicated"));
    EXPECT_EQ(manager->FindBuff(42), newer);
    Tick();
    EXPECT_EQ(manager->FindBuff(42), newer) << "the older one's expiry leaves the newer entry";
    EXPECT_EQ(manager->buffList.size(), 1u);
    (void)older;
}

TEST_F(BuffManagerTest, UnregisterRemovesWithoutExiting) {
    BaseBuffInstance* instance = StartCounted("x", 5, 7);
    manager->UnregisterBuff(instance);
    EXPECT_TRUE(manager->buffList.empty());
    EXPECT_EQ(manager->FindBuff(7), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"enter x"}));
}

}  // namespace
