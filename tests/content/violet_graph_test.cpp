// Violet's graph as authored: the hero template is loaded from assets/, cloned and born in a small
// battle scene (with the unit pool, the buff and visibility managers her skills need), then every
// state of her machine is reached once by scripted commands and hit reactions, and her special rules
// are checked: the charge, the fan, the mines, stealth and the locked shots of the ultimate, and that
// the units her skills spawn really act and go back to their pools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/support/hero_steps.h"
#include "core/logic_pool.h"
#include "units/buff_manager.h"
#include "units/violet_actor.h"
#include "units/violet_units.h"
#include "units/visibility_manager.h"

namespace {

using content_test::Cmd;
namespace act = content_test::act;

// Checks an authored hero and the bullets and mines she spawns, by sending commands and counting
// logic frames at 30 a second. Settle waits out her birth in the tests that do not walk the birth
// rows. Press and ReleaseTrigger work the attack button separately, and Shoot joins them into one
// charged shot. The rounds left and the need to work the lever carry over from shot to shot, so
// tests that shoot repeatedly reset what they need. Live finds the spawned units in the scene;
// pools reuse their objects, so a kept pointer may later stand for another unit.
class VioletGraph : public content_test::HeroGraph<Violet_Actor> {
protected:
    VioletGraph() : HeroGraph("Violet") {}

    void AddManagers() override {
        engine::Node::CreateIn(*scene, "Pool")->AddComponent<LogicPool>();
        Wake(engine::Node::CreateIn(*scene, "Buffs")->AddComponent<ActorBuffManager>());
        Wake(engine::Node::CreateIn(*scene, "Visibility")->AddComponent<VisibilityManager>());
    }

    /// Born, then idle.
    void Settle() {
        Tick(15);
        ASSERT_EQ(StateName(), "Idle");
    }

    /// The units of exactly class T in play (pooled clones that are not spawned are inactive).
    template <class T>
    std::vector<T*> Live() const {
        std::vector<T*> out;
        for (const auto& root : scene->roots())
            for (T* unit : root->template GetComponentsInChildren<T>())
                if (typeid(*unit) == typeid(T)) out.push_back(unit);
        return out;
    }

public:
    void Press(engine::Vector2 aim = {0.0f, 1.0f}) {
        hero->ApplyCommand(InputCommand::Attack(Cmd::Press, aim, 0));
    }
    void ReleaseTrigger(engine::Vector2 aim = {0.0f, 1.0f}) {
        hero->ApplyCommand(InputCommand::Attack(Cmd::Release, aim, 0));
    }
    /// A charged shot: the trigger held for `frames` logic frames, then released.
    void Shoot(int frames) {
        // The lever must already be worked, or the press leads to Lever before any charge. The
        // last tick enters Attack_Fire, with the bullet already in play.
        Press();
        Tick(frames);
        ReleaseTrigger();
        Tick(1);
    }
};

TEST_F(VioletGraph, EveryStateIsReachedByCommandsAndReactions) {
    ASSERT_EQ(StateName(), "Born");
    EXPECT_EQ(hero->hp(), 1500);
    EXPECT_EQ(hero->BulletCount, 6);

    auto press = [this](Violet_Actor&) { Press(); };
    auto letGo = [this](Violet_Actor&) { ReleaseTrigger(); };
    auto lastRoundLetGo = [this](Violet_Actor& h) {
        h.BulletCount = 1;
        ReleaseTrigger();
    };
    // The rows hand the state of the magazine on. The first shot leaves the lever to be worked, so
    // the second press goes through Lever before Attack. With BulletCount set to 1, the next shot
    // empties the magazine and leads to ReloadAndLever, after which a press charges at once.
    // Letting go during Lever leads to Idle, and 30 frames later she is reloading by herself.
    const std::vector<Step> own = {
        {"trigger held: charging", press, 10, "Attack"},
        {"trigger released: the shot", letGo, 1, "Attack_Fire"},
        {"the shot ends", act::Wait(), 12, "Idle"},
        {"the next press works the lever first", press, 2, "Lever"},
        {"then charges again", act::Wait(), 12, "Attack"},
        {"the last round", lastRoundLetGo, 1, "Attack_Fire"},
        {"empty with the lever to work", act::Wait(), 11, "ReloadAndLever"},
        {"reloaded", act::Wait(), 46, "Idle"},
        {"one more shot", press, 5, "Attack"},
        {"fired", letGo, 12, "Idle"},
        {"the lever alone", press, 2, "Lever"},
        {"lever worked, trigger let go", letGo, 13, "Idle"},
        {"a second of rest tops the magazine up", act::Wait(), 30, "Reload"},
        {"topped up", act::Wait(), 46, "Idle"},
    };
    // The position in the list is the skill index, and the number is the wait from the skill's
    // state back to Idle. One tap serves skills cast on press and on release alike, since it sends
    // both.
    const std::vector<Step> skills = SkillSteps({
        {"fan (skill 0 on release)", "fan ends", 15},
        {"mine (skill 1 on press)", "mine thrown", 12},
        {"stealth (skill 2 on press)", "stealth state ends", 10},
    });
    ASSERT_NO_FATAL_FAILURE(RunScript({BirthSteps(), own, skills, UltimateSteps(60), ReactionSteps()}));

    // The magazine fills while she lies dead; the birth finds it full.
    hero->BulletCount = 2;
    DieAndDisappear();
    // The check runs between Born and the first tick, so a reload in Idle cannot be what filled
    // the magazine.
    Respawn(1500, [this] { EXPECT_EQ(hero->BulletCount, 6) << "a full magazine at the birth"; });
    FallIntoThePit();
}

TEST_F(VioletGraph, TheChargeScalesWithThePressTimeAndSetsTheShotsReactionAndDamage) {
    Settle();
    const struct {
        int frames;
        float charge;
        InjuryType reaction;
    } cases[] = {{1, 1.0f / 30.0f, InjuryType::NonReaction},
                 {3, 3.0f / 30.0f, InjuryType::Stand},
                 {12, 12.0f / 30.0f, InjuryType::JuggleDown},
                 {45, 1.0f, InjuryType::JuggleDown}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        // The shot before left the lever unworked; without this reset the next press would go to
        // Lever first and the charge would not match the frames held.
        hero->BulletCount = 6;
        hero->NeedLever = false;
        Shoot(c.frames);
        ASSERT_EQ(StateName(), "Attack_Fire");
        EXPECT_NEAR(hero->Attack_ChargeScale, c.charge, 0.5f / 30.0f) << "held for that long, capped at 1";
        const std::vector<Violet_AttackBullet*> shots = Live<Violet_AttackBullet>();
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0]->injuryType, c.reaction);
        EXPECT_EQ(shots[0]->injuryType, hero->Attack_GetBulletInjuryTask());
        // For 12 frames the charge is 12 / 30 = 0.4 and the damage 120 x 1.6 = 192. 45 frames
        // would make 1.5 but are capped at 1, which gives 300. The margin of 1 leaves room for
        // rounding.
        const float expected = 120.0f * (1.0f + 1.5f * hero->Attack_ChargeScale);
        EXPECT_NEAR(shots[0]->Damage, expected, 1.0f);
        EXPECT_EQ(hero->BulletCount, 5);
        EXPECT_TRUE(hero->NeedLever);
        Tick(30);  // the shot's life ends and it goes back to its pool
        EXPECT_TRUE(Live<Violet_AttackBullet>().empty());
    }
}

TEST_F(VioletGraph, ABotsDragThenReleaseFiresAChargedShot) {
    Settle();
    // The bot drags the attack stick every frame towards its target, then releases it.
    for (int frame = 0; frame < 20; ++frame) {
        // No press is sent: the first drag alone must start the charge. The state is checked on
        // each frame so that a break in the charge is caught where it happens.
        hero->ApplyCommand(InputCommand::Attack(Cmd::Drag, {0.6f, 0.8f}, 0));
        Tick(1);
        ASSERT_EQ(StateName(), "Attack") << frame;
    }
    // The release carries no aim, so the shot has to keep the last dragged one: (0.6, 0.8) is a
    // heading of atan2(0.6, 0.8) = 36.87 degrees, turned from +z towards +x.
    hero->ApplyCommand(InputCommand::Attack(Cmd::Release, {0.0f, 0.0f}, 0));
    Tick(1);
    ASSERT_EQ(StateName(), "Attack_Fire");
    EXPECT_NEAR(hero->Attack_ChargeScale, 20.0f / 30.0f, 1.0f / 30.0f);
    const std::vector<Violet_AttackBullet*> shots = Live<Violet_AttackBullet>();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->injuryType, InjuryType::JuggleDown);
    EXPECT_NEAR(shots[0]->LogicTransform()->plainRotation(), 36.87f, 0.05f) << "along the dragged aim";
}

TEST_F(VioletGraph, TheFanFiresFiveShotsAcrossTheIntervalAndHastensHer) {
    Settle();
    const float speed = hero->MoveSpeed();
    // Aimed along +x (heading 90): the shots leave at 74, 82, 90, 98 and 106 degrees.
    hero->ApplyCommand(InputCommand::Skill(Cmd::Press, {1.0f, 0.0f}, 0));
    hero->ApplyCommand(InputCommand::Skill(Cmd::Release, {1.0f, 0.0f}, 0));
    Tick(4);
    ASSERT_EQ(StateName(), "Skill0");
    const std::vector<SimpleBullet*> fan = Live<SimpleBullet>();
    ASSERT_EQ(fan.size(), 5u);
    std::vector<float> headings;
    for (SimpleBullet* shot : fan) {
        headings.push_back(shot->LogicTransform()->plainRotation());
        EXPECT_EQ(shot->Damage, 80);
    }
    // The shots are collected in scene order, not by angle, so they are sorted before the
    // comparison. Neighbours are 8 degrees apart, with two on each side of the aim at 90.
    std::sort(headings.begin(), headings.end());
    const float expected[] = {74.0f, 82.0f, 90.0f, 98.0f, 106.0f};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(headings[i], expected[i], 0.01f) << i;
    EXPECT_NEAR(hero->MoveSpeed(), speed * 1.3f, 1e-3f) << "the haste buff";
    Tick(30);
    EXPECT_NEAR(hero->MoveSpeed(), speed, 1e-3f) << "the haste lasts a second";
    EXPECT_TRUE(Live<SimpleBullet>().empty()) << "the fan's shots went back to their pool";
}

TEST_F(VioletGraph, StealthLastsFiveSecondsAtAThirdOfTheSpeed) {
    Settle();
    const float speed = hero->MoveSpeed();
    Tap(InputCommand::Skill, 2);
    Tick(2);
    ASSERT_EQ(StateName(), "Skill2");
    EXPECT_TRUE(hero->IsStealth);
    EXPECT_TRUE(hero->Skill2_Using);
    EXPECT_NEAR(hero->MoveSpeed(), speed * 0.333333f, 1e-3f);
    // Five seconds are 150 frames. This wait ends at frame 148 after the tap and the next one at
    // 152, so the two checks close in on the end from both sides.
    Tick(5 * 30 - 4);
    EXPECT_TRUE(hero->IsStealth) << "still hidden just before five seconds";
    Tick(4);
    EXPECT_FALSE(hero->IsStealth);
    EXPECT_FALSE(hero->Skill2_Using);
    EXPECT_NEAR(hero->MoveSpeed(), speed, 1e-3f);
    EXPECT_LT(hero->Skill2_CDValue, 0.1f) << "the cooldown waits for the stealth to end";
}

TEST_F(VioletGraph, MinesKeepTheNewestThreeAndTheOldestLeavesThroughTheList) {
    Settle();
    std::vector<Violet_Mine*> thrown;
    for (int i = 0; i < 4; ++i) {
        hero->Skill1_CDValue = 1.0f;
        Tap(InputCommand::Skill, 1);
        Tick(20);
        ASSERT_EQ(StateName(), "Idle");
        ASSERT_NE(hero->Skill1_MineInstance.get(), nullptr);
        thrown.push_back(dynamic_cast<Violet_Mine*>(hero->Skill1_MineInstance.get()));
        ASSERT_NE(thrown.back(), nullptr);
        EXPECT_EQ(StateOf(*thrown.back()), "Armed");
        EXPECT_NEAR(thrown.back()->LogicTransform()->position().z, 4.0f, 0.05f) << "thrown 4 m ahead";
    }
    // The fourth throw takes the list past three, so thrown[0] leaves. Its pointer can still be
    // read because going back to the pool makes the node inactive and does not destroy it.
    EXPECT_EQ(hero->Skill1_MineInstanceList->size(), 3u);
    EXPECT_FALSE(thrown[0]->node().activeInHierarchy()) << "the oldest went back to its pool";
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(thrown[i]->node().activeInHierarchy()) << i;
    EXPECT_EQ(Live<Violet_Mine>().size(), 3u);
}

TEST_F(VioletGraph, AMineLandsFourMetresAlongTheAim) {
    Settle();
    hero->ApplyCommand(InputCommand::Skill(Cmd::Press, {1.0f, 0.0f}, 1));
    hero->ApplyCommand(InputCommand::Skill(Cmd::Release, {1.0f, 0.0f}, 1));
    Tick(25);
    auto* mine = dynamic_cast<Violet_Mine*>(hero->Skill1_MineInstance.get());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(StateOf(*mine), "Armed");
    EXPECT_NEAR(mine->LogicTransform()->position().x, 4.0f, 0.05f);
    EXPECT_NEAR(mine->LogicTransform()->position().z, 0.0f, 0.05f);
}

TEST_F(VioletGraph, AMineStunsAndSlowsTheFirstEnemyThenLiesSpentUntilTheListTakesIt) {
    // Stands 6 m to the side of the spot where the mine will land, (0, 0, 4), so the mine can arm
    // undisturbed. Tick(1) and Settle's 15 frames bring the enemy to Idle along with the hero.
    Violet_Actor* enemy = Spawn(5, LogicUnitTeam::Team2, {6.0f, 0.0f, 4.0f});
    ASSERT_NE(enemy, nullptr);
    Tick(1);
    Settle();
    Tap(InputCommand::Skill, 1);
    Tick(25);
    auto* mine = dynamic_cast<Violet_Mine*>(hero->Skill1_MineInstance.get());
    ASSERT_NE(mine, nullptr);
    ASSERT_EQ(StateOf(*mine), "Armed");
    const float enemySpeed = enemy->MoveSpeed();

    // The enemy steps onto the mine.
    enemy->LogicTransform()->set_position({0.0f, 0.0f, 4.0f});
    // The physics body is moved along with the transform, so the two agree before the next tick.
    enemy->GPBody->set_position({0.0f, 0.0f, 4.0f});
    Tick(3);
    EXPECT_TRUE(mine->Triggered);
    EXPECT_LT(enemy->hp(), 1500);
    EXPECT_TRUE(enemy->IsStun()) << "the blast stuns";
    EXPECT_NEAR(enemy->MoveSpeed(), enemySpeed * 0.75f, 1e-3f) << "and slows";
    const std::int32_t afterBlast = enemy->hp();
    Tick(12);
    EXPECT_EQ(StateOf(*mine), "Spent");
    // This makes 3 + 12 + 90 = 105 frames since the step onto the mine, past the 90 of the slow's
    // three seconds. The test has not moved the enemy away, so its unchanged hit points show that
    // the mine does nothing more.
    Tick(90);
    EXPECT_EQ(enemy->hp(), afterBlast) << "a spent mine is inert";
    EXPECT_TRUE(mine->node().activeInHierarchy()) << "and stays until the list takes it";
    EXPECT_NEAR(enemy->MoveSpeed(), enemySpeed, 1e-3f) << "the slow lasts three seconds";

    // Spent mines still count in the list: the first mine and these three make four, one over the
    // limit, so the first has to go.
    for (int i = 0; i < 3; ++i) {
        hero->Skill1_CDValue = 1.0f;
        Tap(InputCommand::Skill, 1);
        Tick(20);
    }
    EXPECT_FALSE(mine->node().activeInHierarchy()) << "despawned as the oldest of the list";
    EXPECT_EQ(hero->Skill1_MineInstanceList->size(), 3u);

    // The pool hands the spent clone out again: it starts afresh, armed and untriggered.
    hero->Skill1_CDValue = 1.0f;
    Tap(InputCommand::Skill, 1);
    Tick(20);
    ASSERT_EQ(hero->Skill1_MineInstance.get(), mine) << "the last clone back is the first out";
    EXPECT_EQ(StateOf(*mine), "Armed");
    EXPECT_FALSE(mine->Triggered);
}

TEST_F(VioletGraph, TheUltimateLocksOntoTheNearestEnemyAheadAndThrowsItDown) {
    // 30 degrees right of her aim, 6 m away: inside the lock cone.
    Violet_Actor* enemy = Spawn(5, LogicUnitTeam::Team2, {3.0f, 0.0f, 5.196f});
    ASSERT_NE(enemy, nullptr);
    Tick(1);
    Settle();
    hero->mp = hero->maxMp;
    Tap(InputCommand::Ultra);
    Tick(7);
    ASSERT_EQ(StateName(), "Ultra");
    EXPECT_NEAR(hero->JuggleAngle, 30.0f, 0.1f) << "the first shot locked on";
    EXPECT_NEAR(hero->LogicTransform()->plainRotation(), 30.0f, 0.1f) << "and she turned to it";
    Tick(10);
    EXPECT_LT(enemy->hp(), 1500);
    EXPECT_EQ(StateOf(*enemy), "Hit_JuggleDown");
    // This makes 7 + 10 + 45 = 62 frames after the tap, the same as in the scripted walk: 2 until
    // Ultra is checked and 60 more until Idle.
    Tick(45);
    EXPECT_EQ(StateName(), "Idle");
    EXPECT_FALSE(hero->Ultra_Using);
}

TEST_F(VioletGraph, AChargedShotHitsAnEnemyAndGoesBackToItsPool) {
    Violet_Actor* enemy = Spawn(5, LogicUnitTeam::Team2, {0.0f, 0.0f, 6.0f});
    ASSERT_NE(enemy, nullptr);
    Tick(1);
    Settle();
    Shoot(30);
    const std::vector<Violet_AttackBullet*> shots = Live<Violet_AttackBullet>();
    ASSERT_EQ(shots.size(), 1u);
    Violet_AttackBullet* shot = shots[0];
    Tick(10);
    EXPECT_EQ(enemy->hp(), 1500 - 300) << "a full charge: 120 x (1 + 1.5)";
    EXPECT_EQ(StateOf(*enemy), "Hit_JuggleDown");
    Tick(2);
    EXPECT_FALSE(shot->node().activeInHierarchy()) << "the hit ended its flight and pooled it";
    // The pool gives a clone to the next shot, which takes that shot's values.
    hero->NeedLever = false;
    // 3 frames charge 0.1, enough for Stand only, while the shot before was a fully charged
    // JuggleDown. A reaction left over from that flight would show here.
    Shoot(3);
    const std::vector<Violet_AttackBullet*> again = Live<Violet_AttackBullet>();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]->injuryType, InjuryType::Stand) << "a reused bullet takes the new shot's reaction";
}

}  // namespace
