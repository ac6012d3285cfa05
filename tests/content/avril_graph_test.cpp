// Avril's graph as authored: the hero template is loaded from assets/, cloned and born in a small
// battle scene (with a unit pool, since her skills spawn units), then every state of her machine is
// reached once by scripted commands and hit reactions, and the test asserts the state the machine is
// in after each step. Further cases cover her own rules (the magazine refilled at every birth, one
// logic random draw per freeze chance, the dodge out of a hit or a stun, the kick's angle lock, the
// grenade's stun radius) and her units' lives from spawn back to their pools.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bots/shooter_bots.h"
#include "content/support/hero_steps.h"
#include "core/logic_pool.h"
#include "core/logic_random.h"
#include "engine/nav/nav_mesh_agent.h"
#include "units/actor_info.h"
#include "units/avril_actor.h"
#include "units/avril_units.h"

namespace {

using content_test::Cmd;
namespace act = content_test::act;

class AvrilGraph : public content_test::HeroGraph<Avril_Actor> {
protected:
    AvrilGraph() : HeroGraph("Avril") {}

    void AddManagers() override { engine::Node::CreateIn(*scene, "Pool")->AddComponent<LogicPool>(); }

    /// An enemy Avril standing still at `position`, idle and seen by the other team.
    Avril_Actor* Enemy(engine::Vector3 position, std::int32_t player = 5) {
        Avril_Actor* enemy = Spawn(player, LogicUnitTeam::Team2, position);
        if (enemy != nullptr) enemy->visibleToEnemy = true;
        return enemy;
    }
    void ToIdle() {
        Tick(16);
        ASSERT_EQ(StateName(), "Idle");
    }

    static LogicPool::Pool& PoolOf(const engine::Ref<LogicUnit>& prefab) {
        return LogicPoolExtension::GetPool(prefab.get());
    }

public:
    void HoldAttack(engine::Vector2 aim = {0.0f, 1.0f}) {
        hero->ApplyCommand(InputCommand::Attack(Cmd::Drag, aim, 0));
    }
    void ReleaseAttack() { hero->ApplyCommand(InputCommand::Attack(Cmd::Release, {0.0f, 0.0f}, 0)); }
};

TEST_F(AvrilGraph, EveryStateIsReachedByCommandsAndReactions) {
    ASSERT_EQ(StateName(), "Born");
    ASSERT_TRUE(hero->alive);
    EXPECT_EQ(hero->hp(), 1600);
    EXPECT_EQ(hero->BulletCount, 12);

    auto hold = [this](Avril_Actor&) { HoldAttack(); };
    auto letGo = [this](Avril_Actor&) { ReleaseAttack(); };
    auto magazine = [](std::int32_t count, bool lever) {
        return [count, lever](Avril_Actor& h) {
            h.BulletCount = count;
            h.NeedLever = lever;
        };
    };
    auto leverShot = [this](Avril_Actor& h) {
        h.NeedLever = true;
        HoldAttack();
    };
    auto expectBullets = [](std::int32_t count) {
        return [count](Avril_Actor& h) { EXPECT_EQ(h.BulletCount, count); };
    };
    const std::vector<Step> own = {
        {"attack held", hold, 2, "Attack"},
        {"attack let go", letGo, 2, "Idle"},
        {"a second without shooting reloads", act::Wait(), 30, "Reload"},
        {"reload ends", act::Wait(), 46, "Idle"},
        {"magazine full again", expectBullets(12), 0, "Idle"},
        {"last bullet", magazine(1, false), 0, "Idle"},
        {"shooting the last bullet", hold, 3, "Reload"},
        {"reload under fire ends", letGo, 46, "Idle"},
        {"empty and needing the lever", magazine(0, true), 2, "ReloadAndLever"},
        {"reload and lever ends", act::Wait(), 46, "Idle"},
        {"the lever before a shot", leverShot, 2, "Lever"},
        {"lever ends", letGo, 16, "Idle"},
    };
    const std::vector<Step> skills = SkillSteps({
        {"dodge (skill 0 on release)", "dodge ends", 12},
        {"stun grenade (skill 1 on release)", "throw ends", 15},
        {"kick (skill 2 on release)", "kick ends", 18},
    });
    ASSERT_NO_FATAL_FAILURE(RunScript({BirthSteps(), own, skills, UltimateSteps(90), ReactionSteps()}));

    DieAndDisappear();
    Respawn(1600);
}

TEST_F(AvrilGraph, TheTemplateCarriesHerRecordBotAndUnitTemplates) {
    ASSERT_NE(hero->actorInfo.get(), nullptr);
    EXPECT_EQ(hero->actorInfo->actorId, 2);
    EXPECT_EQ(hero->actorInfo->actorName, "Avril");
    EXPECT_EQ(hero->actorInfo->NormalSkills.size(), 3u);
    auto* bot = dynamic_cast<bots::AvrilAIController*>(hero->AIController.get());
    ASSERT_NE(bot, nullptr);
    EXPECT_EQ(bot->engageDistance, 10.0f);
    EXPECT_NE(bot->GetComponent<engine::NavMeshAgent>(), nullptr) << "the bot plans its paths with it";
    EXPECT_NE(dynamic_cast<Avril_AttackBullet*>(hero->BulletPrefab.get()), nullptr);
    EXPECT_NE(dynamic_cast<Avril_StunGrenade*>(hero->Skill1_Const_StunGrenadePrefab.get()), nullptr);
    EXPECT_FALSE(hero->BulletPrefab->node().activeInHierarchy()) << "a template never joins the tick";
}

TEST_F(AvrilGraph, ACooldownRunsFromTheSkillsEndAndGatesTheNextUse) {
    ToIdle();
    Tap(InputCommand::Skill, 0);
    Tick(2);
    ASSERT_EQ(StateName(), "Skill0");
    Tick(5);
    EXPECT_EQ(hero->Skill0_CDValue, 0.0f) << "paused while the dodge runs";
    Tick(10);
    ASSERT_EQ(StateName(), "Idle");
    EXPECT_GT(hero->Skill0_CDValue, 0.0f);
    EXPECT_LT(hero->Skill0_CDValue, 1.0f);
    Tap(InputCommand::Skill, 0);
    Tick(2);
    EXPECT_EQ(StateName(), "Idle") << "still cooling down";
    Tick(5 * 30);
    EXPECT_FLOAT_EQ(hero->Skill0_CDValue, 1.0f);
    Tap(InputCommand::Skill, 0);
    Tick(2);
    EXPECT_EQ(StateName(), "Skill0");
}

TEST_F(AvrilGraph, EveryBirthRefillsTheMagazine) {
    ToIdle();
    HoldAttack();
    Tick(12);
    ReleaseAttack();
    Tick(1);
    ASSERT_LT(hero->BulletCount, 12);
    ASSERT_GT(hero->BulletCount, 0);
    hero->ReceiveDamage(100000, nullptr, 1.0f);
    Tick(50);
    ASSERT_FALSE(hero->alive);
    hero->Born();
    Tick(1);
    EXPECT_EQ(StateName(), "Born");
    EXPECT_EQ(hero->BulletCount, 12) << "a reset refills nothing; the birth does";
    // Later in a life nothing refills it; equipment may raise the magazine, and the next birth fills
    // it to the current maximum.
    Tick(15);
    ASSERT_EQ(StateName(), "Idle");
    hero->BulletCount = 3;
    Tick(5);
    EXPECT_EQ(hero->BulletCount, 3);
    hero->Const_AttackBulletCountMax = 18;
    hero->Born();
    Tick(1);
    EXPECT_EQ(hero->BulletCount, 18);
}

TEST_F(AvrilGraph, ShootingFiresAtTheFireRateAndEmptiesIntoAReload) {
    Avril_Actor* enemy = Enemy({0.0f, 0.0f, 4.0f});
    ASSERT_NE(enemy, nullptr);
    ToIdle();
    HoldAttack();
    Tick(1);
    ASSERT_EQ(StateName(), "Attack");
    // Six shots a second: one every five logic frames, the first at once.
    Tick(29);
    EXPECT_EQ(hero->BulletCount, 12 - 6);
    Tick(40);
    EXPECT_EQ(hero->BulletCount, 0);
    EXPECT_EQ(StateName(), "Reload") << "no thirteenth shot: an empty magazine reloads";
    EXPECT_EQ(enemy->hp(), 1600 - 12 * 45) << "every bullet reached the enemy in front";
    ReleaseAttack();
    Tick(46);
    EXPECT_EQ(StateName(), "Idle");
    EXPECT_EQ(hero->BulletCount, 12);
}

TEST_F(AvrilGraph, EachHitDrawsItsFreezeChanceOnceFromTheLogicRandom) {
    Avril_Actor* enemy = Enemy({0.0f, 0.0f, 3.0f});
    ASSERT_NE(enemy, nullptr);
    ToIdle();
    hero->Const_AttackShootScatter = 0.0f;  // no scatter: no draw at the shot
    const struct {
        const char* name;
        float chance;
        bool frozen;
    } cases[] = {{"never", 0.0f, false}, {"always", 1.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hero->AttackBulletFreezeChance = c.chance;
        const std::int32_t before = enemy->hp();
        LogicRandomGenerator expected = LogicRandom::random();
        HoldAttack();
        Tick(1);
        ReleaseAttack();
        bool frozen = false;
        for (int i = 0; i < 8 && enemy->hp() == before; ++i) {
            Tick(1);
            frozen = frozen || enemy->freezingFrame();
        }
        ASSERT_EQ(enemy->hp(), before - 45) << "one bullet, one hit";
        EXPECT_EQ(frozen, c.frozen);
        expected.NextDouble();
        LogicRandomGenerator live = LogicRandom::random();
        EXPECT_EQ(live.Next(), expected.Next()) << "exactly one draw for the hit";
        Tick(20);
    }
}

TEST_F(AvrilGraph, TheDodgeBreaksAStandHitAndAStunButNotAJuggle) {
    ToIdle();
    const struct {
        const char* name;
        std::function<void(Avril_Actor&)> hit;
        std::string reaction;
        bool breaks;
    } cases[] = {
        {"stand hit", [](Avril_Actor& h) { h.StrikeAction(InjuryType::Stand, {}, false, true, nullptr); },
         "Hit_Stand", true},
        {"stand-back hit",
         [](Avril_Actor& h) { h.StrikeAction(InjuryType::StandBack, {}, false, true, nullptr); },
         "Hit_StandBack", true},
        {"stun", [](Avril_Actor& h) { h.Stun(1.0f); }, "Hit_Stun", true},
        {"juggle", [](Avril_Actor& h) { h.TryTransit("Hit_Juggle", true); }, "Hit_Juggle", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hero->Skill0_CDValue = 1.0f;
        c.hit(*hero);
        Tick(2);
        ASSERT_EQ(StateName(), c.reaction);
        Tap(InputCommand::Skill, 0);
        Tick(2);
        EXPECT_EQ(StateName() == "Skill0", c.breaks) << StateName();
        EXPECT_EQ(hero->IsDodgingBody, c.breaks);
        // Back to idle for the next case (a stun outlasting the dodge takes her back to it).
        Tick(60);
        hero->TryTransit("Idle", true);
        Tick(2);
    }
    // Without the break flag, or on cooldown, a hit holds.
    hero->StrikeAction(InjuryType::StandBack, {}, false, true, nullptr);
    Tick(2);
    hero->Skill0_CDValue = 0.5f;
    Tap(InputCommand::Skill, 0);
    Tick(2);
    EXPECT_EQ(StateName(), "Hit_StandBack") << "the dodge is cooling down";
    hero->Skill0_CDValue = 1.0f;
    hero->Skill0_CanBreakHit = false;
    Tap(InputCommand::Skill, 0);
    Tick(2);
    EXPECT_EQ(StateName(), "Hit_StandBack");
}

TEST_F(AvrilGraph, TheKickLocksOntoTheNearestEnemyInItsCone) {
    Avril_Actor* enemy = Enemy({1.2f, 0.0f, 1.2f});  // 45 degrees to the right, 1.7 m away
    ASSERT_NE(enemy, nullptr);
    ToIdle();
    Tap(InputCommand::Skill, 2);  // aimed straight ahead
    Tick(1);
    ASSERT_EQ(StateName(), "Skill2");
    EXPECT_NEAR(hero->Skill2_AttackAngle, 45.0f, 0.01f);
    Tick(8);
    EXPECT_NEAR(hero->LogicTransform()->plainRotation(), 45.0f, 0.01f) << "she turned to the locked angle";
    EXPECT_EQ(enemy->hp(), 1600 - 120);
    EXPECT_EQ(StateOf(*enemy), "Hit_StandBack");
    Tick(30);
    ASSERT_EQ(StateName(), "Idle");

    // Nobody inside the cone: the kick keeps the aimed angle.
    enemy->visibleToEnemy = false;
    hero->Skill2_CDValue = 1.0f;
    hero->ApplyCommand(InputCommand::Skill(Cmd::Press, {-1.0f, 0.0f}, 2));
    hero->ApplyCommand(InputCommand::Skill(Cmd::Release, {-1.0f, 0.0f}, 2));
    Tick(1);
    ASSERT_EQ(StateName(), "Skill2");
    EXPECT_NEAR(engine::Mathf::DeltaAngle(hero->Skill2_AttackAngle, -90.0f), 0.0f, 0.01f);
}

// The blast is a 2.5 m circle: an enemy whose body reaches into it is stunned.
TEST_F(AvrilGraph, TheGrenadeStunsEveryEnemyInsideItsRadiusAndGoesBackToItsPool) {
    Avril_Actor* target = Enemy({0.0f, 0.0f, 5.0f}, 5);
    Avril_Actor* near = Enemy({2.0f, 0.0f, 5.5f}, 6);  // 2.06 m from the target
    Avril_Actor* far = Enemy({0.3f, 0.0f, 8.3f}, 7);   // 3.3 m beyond it, a little off the aim
    ASSERT_TRUE(target != nullptr && near != nullptr && far != nullptr);
    ToIdle();
    LogicPool::Pool& pool = PoolOf(hero->Skill1_Const_StunGrenadePrefab);
    ASSERT_EQ(pool.capacity, 2) << "the machine prespawned the grenades";
    ASSERT_EQ(pool.remain(), 2);
    Tap(InputCommand::Skill, 1);
    Tick(8);
    EXPECT_EQ(pool.remain(), 1) << "thrown";
    // Flight 0.6 s, then the blast.
    for (int i = 0; i < 30 && !target->IsStun(); ++i) Tick(1);
    EXPECT_TRUE(target->IsStun()) << "the grenade flew to the locked enemy";
    EXPECT_TRUE(near->IsStun());
    EXPECT_FALSE(far->IsStun()) << "its body is clear of the 2.5 m circle";
    EXPECT_FALSE(hero->IsStun()) << "friends are never stunned";
    EXPECT_EQ(target->hp(), 1600) << "a stun, no damage";
    Tick(5);
    EXPECT_EQ(StateOf(*target), "Hit_Stun");
    EXPECT_EQ(pool.remain(), 2) << "the grenade's machine stopped and it went back to its pool";
}

TEST_F(AvrilGraph, AttackAndUltimateBulletsHitAndReturnToTheirPools) {
    Avril_Actor* enemy = Enemy({0.0f, 0.0f, 4.0f});
    ASSERT_NE(enemy, nullptr);
    ToIdle();
    LogicPool::Pool& attackPool = PoolOf(hero->BulletPrefab);
    ASSERT_EQ(attackPool.capacity, 12);
    HoldAttack();
    Tick(1);
    EXPECT_EQ(attackPool.remain(), 11);
    ReleaseAttack();
    Tick(20);
    EXPECT_EQ(enemy->hp(), 1600 - 45);
    EXPECT_EQ(attackPool.remain(), 12) << "the hit ended the bullet's flight";

    // The ultimate: 45 bullets over three seconds from a pool of its own, 35 each.
    const engine::Ref<LogicUnit> attackTemplate = hero->BulletPrefab;
    enemy->m_maxHp = 100000;
    enemy->set_hp(100000);
    hero->mp = hero->maxMp;
    Tap(InputCommand::Ultra);
    Tick(2);
    ASSERT_EQ(StateName(), "Ultra");
    ASSERT_NE(hero->BulletPrefab.get(), attackTemplate.get()) << "the burst loads its own bullets";
    LogicPool::Pool& ultraPool = PoolOf(hero->BulletPrefab);
    EXPECT_EQ(ultraPool.capacity, 24);
    EXPECT_LT(ultraPool.remain(), 24);
    Tick(110);
    EXPECT_EQ(StateName(), "Idle");
    EXPECT_EQ(hero->BulletPrefab.get(), attackTemplate.get()) << "the attack gets its bullets back";
    EXPECT_EQ(enemy->hp(), 100000 - 45 * 35);
    EXPECT_EQ(ultraPool.remain(), 24);
    EXPECT_EQ(hero->BulletCount, 11) << "the burst spends no magazine";
}

}  // namespace
