/*
 * Checks which action a hero bot picks at a given distance. The rungs are tried in a fixed order,
 * a chance is drawn only for a rung that is otherwise possible, and the first success ends the
 * search. The recorded chances therefore show which rungs were reached as well as which one won.
 */
#include "bots/combat_ladder.h"

#include <gtest/gtest.h>

namespace {

using bots::Rung;

bots::LadderTuning Avril() {
    return {{4, 8}, 0.1f, {1, 2}, 0.25f, {0, 4}, 0.25f, {0, 2}, 0.35f, {1.5f, 8}, 0.8f, false};
}

bots::BotHeroState Ready(bool fullMp = true) {
    bots::BotHeroState h;
    h.maxMp = 100.0f;
    h.mp = fullMp ? 100.0f : 50.0f;
    h.skill0Ready = h.skill1Ready = h.skill2Ready = true;
    return h;
}

/// Draws always succeed; records the chances asked for.
struct Draws {
    std::vector<float> asked;
    float draw = 0.0f;
    std::function<bool(float)> fn() {
        // A draw succeeds only when strictly below the chance: 0.0 passes any positive chance, 0.5
        // passes 0.8 but not 0.1. The function holds a pointer to this object, which must outlive
        // it.
        return [this](float c) {
            asked.push_back(c);
            return draw < c;
        };
    }
};

TEST(CombatLadder, AvrilAt2mTriesTheKickFirst) {
    Draws d;
    EXPECT_EQ(bots::ChooseRung(4.0f, Ready(false), Avril(), d.fn()), Rung::Skill2);
    EXPECT_EQ(d.asked, std::vector<float>{0.25f});  // no draw for the ultimate out of range
}

TEST(CombatLadder, FailedUltimateAt5mFallsThroughToShooting) {
    Draws d;
    d.draw = 0.5f;  // fails every skill chance, passes the 0.8 shooting chance
    // 25 is 5 m squared. That is outside the three middle ranges, so only the chances 0.1 and 0.8
    // are asked for.
    EXPECT_EQ(bots::ChooseRung(25.0f, Ready(), Avril(), d.fn()), Rung::Basic);
    EXPECT_EQ(d.asked, (std::vector<float>{0.1f, 0.8f}));
}

TEST(CombatLadder, VioletWithZeroShootRangeNeverShootsAndSkipsStealthWhileUsing) {
    const bots::LadderTuning violet{{4, 8},  0.1f, {5, 15}, 1.0f, {0, 3}, 0.25f,
                                    {0, 30}, 0.8f, {0, 0},  0.8f, true};
    Draws d;
    bots::BotHeroState notReady;
    notReady.maxMp = 1.0f;
    EXPECT_EQ(bots::ChooseRung(100.0f, notReady, violet, d.fn()), Rung::None);
    bots::BotHeroState h = Ready(false);
    h.skill0Ready = false;
    h.skill2Using = true;
    EXPECT_EQ(bots::ChooseRung(100.0f, h, violet, d.fn()), Rung::None);
    // Only this flag changes between the two calls, so it alone was holding the rung back.
    h.skill2Using = false;
    EXPECT_EQ(bots::ChooseRung(100.0f, h, violet, d.fn()), Rung::Skill2);
}

}  // namespace
