/*
 * Drives MPManager through its two sources of MP: damage messages sent to a victim's dispatcher
 * and regeneration over logic frames. Start builds four heroes, 0 and 1 against 2 and 3, gives
 * them equal life and MP limits and then adds the manager. Hit makes up a damage event without
 * touching the victim's hit points, so later hits in a test start from the same figures. The
 * damage and kill tests switch regeneration off to get exact sums.
 */
#include "modes/mp_manager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "modes/support/mode_scene.h"

namespace {

/// A hero that, like a player actor, gains no MP while it uses its ultimate.
class MpHero : public modestest::ModeHero {
public:
    // Set by the tests by hand; it blocks MP in addition to whatever the base hero already
    // requires.
    bool ultra = false;
    bool canGainMP() const override { return ModeHero::canGainMP() && !ultra; }
};

class MpTest : public modestest::ModeScene {
protected:
    /// Without regeneration every MP figure comes from the damage events alone.
    void Start(bool regenerate = true) {
        MakeMatch<MpHero>(4);
        for (std::int32_t i = 0; i < 4; ++i) {
            hero(i)->m_hp = hero(i)->m_maxHp = 1500;
            auto* h = static_cast<MpHero*>(hero(i));
            h->maxMp = 1000.0f;
            // A recovery duration of 0 turns regeneration off instead of filling the bar at once.
            h->mpRecoverDuration = regenerate ? 50.0f : 0.0f;
            mp.push_back(h);
        }
        mpManager = MakeBehaviour<MPManager>("MP");
        Tick();
    }
    // The message goes to the victim's dispatcher, with the attacker as its sender. A null
    // attacker stands for damage without a hero behind it, and kill is only a flag: the victim
    // does not die here.
    void Hit(std::int32_t victim, MpHero* attacker, std::int32_t damage, float scale, bool kill) {
        auto* message = GameEvent::Create<Actor_ReceiveDamage>();
        message->sender = attacker;
        message->damageReceive = damage;
        message->damageScale = scale;
        message->kill = kill;
        mp[static_cast<std::size_t>(victim)]->dispatcher().SendMessage(message);
    }

    MPManager* mpManager = nullptr;
    std::vector<MpHero*> mp;
};

TEST_F(MpTest, DamageMpFollowsTheVictimsLifeAndDividesTheHitsScaleOut) {
    Start(false);
    // With 1500 maximum life, 150 damage is worth 150 + 100 * 0.1 = 160 MP. The next hit carries a
    // scale of 2, which is divided out again and leaves 80.
    Hit(2, mp[0], 150, 1.0f, false);
    EXPECT_FLOAT_EQ(mp[0]->mp, 160.0f);
    Hit(2, mp[1], 150, 2.0f, false);
    EXPECT_FLOAT_EQ(mp[1]->mp, 80.0f) << "damage boosts do not raise MP";
    Hit(2, mp[1], 150, 0.0f, false);
    EXPECT_FLOAT_EQ(mp[1]->mp, 80.0f) << "a damage scale of 0 gives nothing, and no NaN";
    EXPECT_FALSE(std::isnan(mp[1]->mp));
    // Without a sender nobody is credited, and the victim gains nothing from being hit.
    Hit(2, nullptr, 150, 1.0f, false);
    EXPECT_FLOAT_EQ(mp[2]->mp, 0.0f);
}

TEST_F(MpTest, AKillGivesEveryHeroOfTheOtherTeamItsShare) {
    Start(false);
    // The kill share needs no attacker: heroes 0 and 1 get 20 each, while hero 3, on the victim's
    // own team, gets none.
    Hit(2, nullptr, 10, 1.0f, true);
    EXPECT_FLOAT_EQ(mp[0]->mp, 20.0f);
    EXPECT_FLOAT_EQ(mp[1]->mp, 20.0f);
    EXPECT_FLOAT_EQ(mp[3]->mp, 0.0f);
    mp[1]->Disappear();
    Hit(2, nullptr, 10, 1.0f, true);
    EXPECT_FLOAT_EQ(mp[0]->mp, 40.0f);
    EXPECT_FLOAT_EQ(mp[1]->mp, 20.0f) << "a hero that has left the field gains no MP";
    mp[3]->set_team(LogicUnitTeam::Neutral);
    Hit(3, nullptr, 10, 1.0f, true);
    EXPECT_FLOAT_EQ(mp[0]->mp, 40.0f) << "a neutral victim gives no kill MP";
}

TEST_F(MpTest, RegenerationFillsTheBarInItsDurationButNotDuringTheUltimate) {
    Start();
    mp[1]->ultra = true;
    const float start0 = mp[0]->mp;
    const float start1 = mp[1]->mp;
    // 150 frames at 30 Hz are a tenth of the 50 s recovery time, so about 100 of the 1000 MP
    // should return.
    Tick(30 * 5);  // five seconds
    EXPECT_NEAR(mp[0]->mp - start0, 1000.0f * 5.0f / 50.0f, 1.0f);
    EXPECT_EQ(mp[1]->mp, start1);
}

}  // namespace
