// The battle runner in process, on the real Level02: what the level's player setup gives each hero
// once the match has spawned them, and a second battle of the process against the first.
#include "app/battle/battle_runner.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "match/game_manager.h"
#include "units/actor.h"

namespace {

struct TalentEffect {
    const char* talent;
    /// The hero that carries the talent in the level's setup.
    const char* hero;
    std::function<bool(const Actor&)> applied;
};

const std::vector<TalentEffect>& TalentEffects() {
    static const std::vector<TalentEffect> effects{
        {"Regeneration", "Doctor",
         [](const Actor& a) { return a.hpRecover == 20 && a.hpRecoverDelay == 5.0f; }},
        {"Keen Eyes", "Avril",
         [](const Actor& a) { return a.Const_SightRadius == 24.0f && a.SightRadius == 24.0f; }},
        {"Swift", "Logan", [](const Actor& a) { return a.MoveSpeedScale == 1.05f; }},
        {"Focus", "Violet", [](const Actor& a) { return a.mpBonusScale == 1.25f; }},
        {"Last Stand", "Lilith",
         [](const Actor& a) {
             return a.LethalProtectionRatio == 0.5f && a.LethalProtectionDuration == 2.0f;
         }},
    };
    return effects;
}

TEST(BattleRunner, EveryHeroOfLevel02CarriesItsOwnTalentAndNoOther) {
    battle::BattleOptions options;
    options.maxMinutes = 0.5;
    battle::BattleRunner runner(options);
    runner.Load();
    const auto spawned = [] {
        const GameManager* manager = GameManager::gm();
        for (std::size_t i = 0; i < manager->playerInfos.size(); ++i) {
            const Actor* actor = GameManager::GetPlayerActor(static_cast<std::int32_t>(i));
            if (actor == nullptr || !actor->alive) return false;
        }
        return true;
    };
    while (!spawned() && runner.Step()) {
    }
    ASSERT_TRUE(spawned()) << "the heroes did not spawn within the run";

    const GameManager* manager = GameManager::gm();
    ASSERT_EQ(manager->playerInfos.size(), 10u);
    for (const PlayerInfo& player : manager->playerInfos) {
        const Actor* actor = GameManager::GetPlayerActor(player.id);
        ASSERT_NE(actor, nullptr) << player.playerName;
        for (const TalentEffect& effect : TalentEffects()) {
            EXPECT_EQ(effect.applied(*actor), player.actorName == effect.hero)
                << player.playerName << " (" << player.actorName << "), " << effect.talent;
        }
    }
}

TEST(BattleRunner, ASecondBattleOfTheProcessEndsAsTheFirstDid) {
    // A client plays match after match (and replays) in one process: nothing a match leaves behind
    // may reach the next one's simulation or its state hash.
    std::vector<battle::BattleResult> results;
    for (int battle = 0; battle < 2; ++battle) {
        battle::BattleOptions options;
        options.maxMinutes = 1.0;
        battle::BattleRunner runner(options);
        runner.Load();
        while (runner.Step()) {
        }
        results.push_back(runner.Finish());
    }
    EXPECT_EQ(results[1].frames, results[0].frames);
    EXPECT_EQ(results[1].stateHash, results[0].stateHash)
        << std::hex << results[0].stateHash << " then " << results[1].stateHash;
}

}  // namespace
