/*
 * Checks the talent catalogue and the applying of a talent to a hero, using the "talents" assets.
 * The catalogue is static, so the fixture resets it on both sides of a test. Applied tasks leave
 * their traces in the shared list `seen`, which the tests read back.
 */
#include "units/talent.h"

#include <gtest/gtest.h>

#include <vector>

#include "units/support/loadout_battle.h"

namespace {

using loadouttest::seen;

class TalentTest : public loadouttest::LoadoutBattle {
protected:
    void SetUp() override {
        LoadoutBattle::SetUp();
        // Without this reset, talents loaded from another asset set could still be listed.
        TalentIndex::Reset();
        UseAssets("talents");
    }
    void TearDown() override {
        TalentIndex::Reset();
        LoadoutBattle::TearDown();
    }
};

TEST_F(TalentTest, CatalogueSortsByIdAndSkipsInvalidAndDuplicatedIds) {
    TalentIndex::Load();
    std::vector<int> ids;
    for (const BaseTalent* talent : TalentIndex::talentList()) ids.push_back(talent->talentId);
    // Of the assets with ids 0, 1, 3 and 3, the zero is rejected and one of the two threes is
    // dropped.
    EXPECT_EQ(ids, (std::vector<int>{1, 3}));
    ASSERT_NE(TalentIndex::GetTalent(3), nullptr);
    EXPECT_EQ(TalentIndex::GetTalent(3)->talentName, "Copy")
        << "the first in path order of a duplicated id stays";
    EXPECT_EQ(TalentIndex::GetTalent(0), nullptr);
    EXPECT_EQ(TalentIndex::GetTalent(2), nullptr);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Load Talent: Talent 0_Broken has invalid id 0"));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Load Talent: Duplicated Talent ID 3: 3_Copy - 3_Swift "));
}

TEST_F(TalentTest, ApplyRunsTheTaskOnTheHero) {
    AddPlayer(2);
    Start();
    // The hero exists only after Start, so the talent is applied afterwards.
    TalentIndex::GetTalent(1)->Apply(hero(0));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].what, "do:Tough");
    EXPECT_EQ(seen[0].actor, "Hero0");
    CommonTalent empty;
    empty.Apply(hero(0));
    EXPECT_EQ(seen.size(), 1u) << "a talent without a task does nothing";
}

}  // namespace
