/*
 * Runs buff assets in a battle with two players and checks when they end, how a second application
 * combines with a running one and what reaches the target. Applying a CommonBuffSO puts an
 * instance into the manager's buffList, and ticks move logic time towards its endTime. The
 * modifications made on actors show up in the shared `seen` record. Haste extends the instance
 * already on a target, while poison adds another one each time.
 */
#include "units/buff.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "units/buff_manager.h"
#include "units/building.h"
#include "units/support/loadout_battle.h"

namespace {

using loadouttest::seen;

class BuffTest : public loadouttest::LoadoutBattle {
protected:
    void SetUp() override {
        LoadoutBattle::SetUp();
        UseAssets("buffs");
        AddPlayer(2);
        AddPlayer(1);
        manager = Add<ActorBuffManager>("Buffs");
        Start();
        haste = engine::Resources::Load<CommonBuffSO>("Buff/Haste");
        poison = engine::Resources::Load<CommonBuffSO>("Buff/Poison");
        ASSERT_NE(haste, nullptr);
        ASSERT_NE(poison, nullptr);
    }
    /// Ticks until logic time reaches `seconds` (30 ticks per second).
    static void RunTo(float seconds) {
        while (LogicTime::logicTime() < seconds - 1e-4f) Tick();
    }
    // The duration is replaced on the asset itself, so it stays in force for later direct calls of
    // ApplyBuff.
    void Apply(CommonBuffSO* buff, float seconds, Actor* target) {
        buff->buffDuration = std::make_shared<Struct<float>::Const>(seconds);
        buff->ApplyBuff(target, target, target);
    }
    // The cast rests on the asset comparison: an instance that belongs to a CommonBuffSO is taken
    // to be a CommonBuffInstance. Returns -1 when no instance matches.
    float EndOf(const CommonBuffSO* buff, const LogicUnit* target) const {
        for (const auto& instance : manager->buffList)
            if (instance->baseBuffSO() == buff && instance->target() == target)
                return static_cast<CommonBuffInstance*>(instance.get())->endTime;
        return -1.0f;
    }
    std::size_t Running() const { return manager->buffList.size(); }

    ActorBuffManager* manager = nullptr;
    CommonBuffSO* haste = nullptr;
    CommonBuffSO* poison = nullptr;
};

TEST_F(BuffTest, ExtendNeverShortensARunningBuff) {
    struct Case {
        float again;
        float expectedEnd;
    };
    // Both rows count from 10 and apply again at 12. Another 5 seconds gives 12 + 5 = 17, later
    // than the first end at 15; 1 second gives 13, so 15 stands.
    for (const Case& c : std::vector<Case>{{5.0f, 17.0f}, {1.0f, 15.0f}}) {
        // On the second pass logic time is already past 17 and this returns at once, which is why
        // ends are compared relative to `start`.
        RunTo(10.0f);
        const float start = LogicTime::logicTime();
        Apply(haste, 5.0f, hero(0));
        RunTo(start + 2.0f);
        Apply(haste, c.again, hero(0));
        EXPECT_EQ(Running(), 1u) << "one instance per asset and target";
        EXPECT_NEAR(EndOf(haste, hero(0)) - start, c.expectedEnd - 10.0f, 1e-3f) << "again " << c.again;
        RunTo(EndOf(haste, hero(0)) + 0.1f);
        EXPECT_EQ(Running(), 0u);
    }
}

TEST_F(BuffTest, ExtendKeysByTargetAndAdditiveRunsSideBySide) {
    Apply(haste, 5.0f, hero(0));
    Apply(haste, 5.0f, hero(1));
    EXPECT_EQ(Running(), 2u);
    EXPECT_EQ(manager->buffIndex.size(), 2u);
    // The index key combines the asset id, a 0 and the target id, so one asset can run on both
    // heroes without a clash.
    const std::uint64_t key = GameManager::GetHashKey(haste->id, 0, hero(1)->id);
    EXPECT_EQ(manager->FindBuff(key)->target(), hero(1));

    seen.clear();
    poison->ApplyBuff(hero(0), nullptr, hero(0));
    // Fifteen ticks are half a second and set the two poison ends that far apart. The 3.2 seconds
    // below fall between them, while both hastes of 5 seconds still run.
    Tick(15);
    poison->ApplyBuff(hero(0), nullptr, hero(0));
    EXPECT_EQ(Running(), 4u);
    EXPECT_EQ(manager->buffIndex.size(), 2u) << "additive instances are not indexed";
    EXPECT_EQ(seen.size(), 2u) << "both register their modifications";
    RunTo(3.2f);
    EXPECT_EQ(Running(), 3u) << "the first poison ended, the second runs on";
}

TEST_F(BuffTest, ZeroDurationsAndNonActorTargetsAreIgnored) {
    Apply(haste, 0.0f, hero(0));
    auto* wall = Add<BreakableWall>("Wall");
    // A duration above zero is put back first, so the next two calls are turned down for their
    // target and not for the zero above.
    haste->buffDuration = std::make_shared<Struct<float>::Const>(5.0f);
    haste->ApplyBuff(hero(0), nullptr, wall);
    haste->ApplyBuff(hero(0), nullptr, nullptr);
    EXPECT_EQ(Running(), 0u);
    EXPECT_TRUE(seen.empty());
}

TEST_F(BuffTest, EndsInTheFirstTickThatReachesItsEndAndExitsItsModifications) {
    Apply(haste, 1.0f, hero(0));
    const float end = EndOf(haste, hero(0));
    // The expiry of a tick reads the logic time that tick starts from.
    float seenTime = 0.0f;
    // seenTime ends up as the start time of the tick that removed the buff. The guard stops the
    // loop after 100 ticks if the buff does not end.
    for (int guard = 0; Running() == 1 && guard < 100; ++guard) {
        seenTime = LogicTime::logicTime();
        Tick();
    }
    EXPECT_EQ(Running(), 0u);
    EXPECT_GE(seenTime, end);
    EXPECT_LT(seenTime - LogicTime::logicDeltaTime(), end) << "not a tick later than needed";
    EXPECT_TRUE(manager->buffIndex.empty());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].what, "bonus+");
    EXPECT_EQ(seen[1].what, "bonus-");
    EXPECT_EQ(seen[1].actor, "Hero0");
}

TEST_F(BuffTest, AssetIdsAreGivenOnceAndStayUnique) {
    Apply(haste, 1.0f, hero(0));
    Apply(poison, 1.0f, hero(0));
    EXPECT_NE(haste->id, 0u);
    EXPECT_NE(poison->id, 0u);
    EXPECT_NE(haste->id, poison->id);
    const std::uint32_t id = haste->id;
    haste->Init();
    EXPECT_EQ(haste->id, id);
}

TEST_F(BuffTest, EachMatchNumbersItsAssetsFromOneInTheOrderItFirstAppliesThem) {
    Apply(haste, 1.0f, hero(0));
    Apply(poison, 1.0f, hero(0));
    EXPECT_EQ(haste->id, 1u);
    EXPECT_EQ(poison->id, 2u);
    // A later match's manager wakes; the same assets, first applied the other way round.
    Add<ActorBuffManager>("NextMatchBuffs");
    // Starting the second manager begins the numbering again, so poison gets 1 although it held 2
    // before.
    Start();
    Apply(poison, 1.0f, hero(1));
    Apply(haste, 1.0f, hero(1));
    EXPECT_EQ(poison->id, 1u);
    EXPECT_EQ(haste->id, 2u);
}

TEST_F(BuffTest, ADestroyedTargetIsLeftAloneAtExpiry) {
    Apply(haste, 1.0f, hero(1));
    engine::Object::DestroyImmediate(&hero(1)->node());
    // The fixture's own pointer is cleared too, as it would otherwise still refer to the destroyed
    // hero.
    heroes[1] = nullptr;
    RunTo(1.2f);
    EXPECT_EQ(Running(), 0u);
    EXPECT_EQ(seen.size(), 1u) << "no exit on the destroyed target";
}

}  // namespace
