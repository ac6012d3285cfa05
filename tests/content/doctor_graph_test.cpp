// The Doctor's graph as authored: the hero template is loaded from assets/, cloned and born in a
// small battle scene, then every state of its machine is reached once by scripted commands and hit
// reactions — moves, the three-step combo, each skill, the ultimate, each reaction, death, respawn
// and the fall into the pit — and the test asserts the state the machine is in after each step.
// Further cases drive the gates, the triggers, the combo's step counter and the smoke bomb.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bots/fighter_bots.h"
#include "content/support/hero_steps.h"
#include "core/logic_pool.h"
#include "engine/nav/nav_mesh_agent.h"
#include "physics/gp_filter_data.h"
#include "units/doctor_actor.h"
#include "units/doctor_smoke_bomb.h"
#include "units/visibility_manager.h"

namespace {

using content_test::Cmd;
namespace act = content_test::act;

// Adds a battle pool to the shared hero fixture, whose hero, Tap, Tick and StateName the cases
// drive. Both bomb lists are searched afresh under the pool node on each call, so a list kept
// across ticks can be out of date.
class DoctorGraph : public content_test::HeroGraph<Doctor_Actor> {
protected:
    DoctorGraph() : HeroGraph("Doctor") {}

    // The smoke bombs are prespawned into the battle's pool when the machine loads.
    void AddManagers() override {
        pool = engine::Node::CreateIn(*scene, "Pool");
        pool->AddComponent<LogicPool>();
    }

public:
    /// Every smoke bomb in the pool, thrown or waiting.
    std::vector<Doctor_SmokeBomb*> SmokeBombs() const {
        return pool->GetComponentsInChildren<Doctor_SmokeBomb>(true);
    }
    /// The smoke bombs that are out (active).
    std::vector<Doctor_SmokeBomb*> ThrownSmokeBombs() const {
        return pool->GetComponentsInChildren<Doctor_SmokeBomb>();
    }

    // Null until AddManagers runs. It points at a node created in the scene, and both bomb lists
    // dereference it without a check.
    engine::Node* pool = nullptr;
};

TEST_F(DoctorGraph, EveryStateIsReachedByCommandsAndReactions) {
    ASSERT_EQ(StateName(), "Born");
    ASSERT_TRUE(hero->alive);
    EXPECT_EQ(hero->hp(), 2200);

    // Each entry holds a label, a command, the ticks to run and the state expected then. The order
    // matters, since each step starts from the state the one before it left: the combo taps chain
    // only because they follow one another within a few ticks.
    const std::vector<Step> own = {
        {"stick dragged again", act::DragStick(), 2, "Move"},
        {"moves on for two seconds", act::Wait(), 60, "Move"},
        {"released after a long move", act::ReleaseStick(), 2, "Idle"},
        {"attack tap", act::Tap(InputCommand::Attack), 5, "Attack"},
        {"second tap chains", act::Tap(InputCommand::Attack), 6, "Attack_01"},
        {"third tap chains", act::Tap(InputCommand::Attack), 2, "Attack_02"},
        {"combo ends", act::Wait(), 20, "Idle"},
    };
    // The entries stand in skill order 0, 1, 2. The number is the time allowed for the cast to
    // end, so a longer skill needs a larger one here.
    const std::vector<Step> skills = SkillSteps({
        {"leap (skill 0 on release)", "leap lands", 30},
        {"shift (skill 1 on release)", "shift ends", 20},
        {"smoke (skill 2 on press)", "smoke ends", 20},
    });
    // A fatal assertion inside a helper leaves just that helper. The wrapper stops the test as
    // well, so that death and respawn are not played from a wrong state.
    ASSERT_NO_FATAL_FAILURE(RunScript({BirthSteps(), own, skills, UltimateSteps(65), ReactionSteps()}));

    DieAndDisappear();
    Respawn(2200);
    FallIntoThePit();
}

TEST_F(DoctorGraph, SkillsWaitForTheirCooldownAndRefillWithLogicTime) {
    // Fifteen ticks, half a second, carry the hero from Born to Idle. The other cases open with
    // the same wait before their first command.
    Tick(15);
    ASSERT_EQ(StateName(), "Idle");
    Tap(InputCommand::Skill, 1);
    Tick(10);
    ASSERT_EQ(StateName(), "Skill1");
    // 0 is an empty charge and 1 a full one. The value stays at 0 during the shift and is found
    // between the two once the hero is back in Idle, which shows that the refill starts at the end
    // of the skill.
    EXPECT_EQ(hero->Skill1_CDValue, 0.0f) << "the cooldown waits for the end of the skill";
    Tick(10);
    ASSERT_EQ(StateName(), "Idle");
    EXPECT_GT(hero->Skill1_CDValue, 0.0f);
    EXPECT_LT(hero->Skill1_CDValue, 1.0f);
    Tap(InputCommand::Skill, 1);
    Tick(2);
    EXPECT_EQ(StateName(), "Idle") << "the shift is still cooling down";
    // At 30 ticks a second this is six seconds, enough to fill the charge to 1. The refused tap
    // stays valid for 0.3 s, so it has lapsed by the time the next one is given.
    Tick(6 * 30);
    EXPECT_FLOAT_EQ(hero->Skill1_CDValue, 1.0f);
    Tap(InputCommand::Skill, 1);
    Tick(2);
    EXPECT_EQ(StateName(), "Skill1");
}

TEST_F(DoctorGraph, TheUltimateNeedsFullMPAndSpendsIt) {
    Tick(15);
    // One point short of the maximum is the nearest miss, so the gate is checked at its edge and
    // not merely with an empty bar.
    hero->mp = hero->maxMp - 1.0f;
    Tap(InputCommand::Ultra);
    Tick(2);
    EXPECT_EQ(StateName(), "Idle");
    hero->mp = hero->maxMp;
    Tap(InputCommand::Ultra);
    Tick(2);
    EXPECT_EQ(StateName(), "Ultra");
    EXPECT_LT(hero->mp, hero->maxMp);
    EXPECT_TRUE(hero->Ultra_Using);
}

TEST_F(DoctorGraph, AimedSkillsWaitForTheReleaseWhileTheSmokeGoesOnThePress) {
    Tick(15);
    // Press and release are sent separately here, because a Tap would hide which of the two starts
    // the skill. The smoke below gets a press with no release and must start on it within one
    // tick.
    hero->ApplyCommand(InputCommand::Skill(Cmd::Press, {0.0f, 1.0f}, 0));
    Tick(3);
    EXPECT_EQ(StateName(), "Idle") << "the leap is aimed while held";
    hero->ApplyCommand(InputCommand::Skill(Cmd::Release, {0.0f, 1.0f}, 0));
    Tick(1);
    EXPECT_EQ(StateName(), "Skill0");
    Tick(30);
    ASSERT_EQ(StateName(), "Idle");
    hero->ApplyCommand(InputCommand::Skill(Cmd::Press, {0.0f, 1.0f}, 2));
    Tick(1);
    EXPECT_EQ(StateName(), "Skill2");
}

TEST_F(DoctorGraph, TheComboHitsAnEnemyInFrontAndThrowsItAwayAtTheEnd) {
    // The enemy is another Doctor, born with the same 2200 hit points, and stands 1.2 in front of
    // the hero along z, within reach of the first strike.
    BasePlayerActor* enemy = Spawn(5, LogicUnitTeam::Team2, {0.0f, 0.0f, 1.2f});
    ASSERT_NE(enemy, nullptr);
    Tick(16);
    ASSERT_EQ(StateName(), "Idle");
    Tap(InputCommand::Attack);
    Tick(5);
    EXPECT_LT(enemy->hp(), 2200) << "the first strike lands";
    EXPECT_TRUE(enemy->IsHit);
    const std::int32_t afterFirst = enemy->hp();
    // A player mashing the button: a tap every third frame chains each step once its hit is out.
    for (int frame = 0; frame < 60 && StateName() != "Attack_02"; ++frame) {
        if (frame % 3 == 0) Tap(InputCommand::Attack);
        Tick(1);
    }
    ASSERT_EQ(StateName(), "Attack_02");
    Tick(12);
    EXPECT_LT(enemy->hp(), afterFirst);
    EXPECT_EQ(enemy->ActionPlayer->stateMachine()->currentState->stateName(), "Hit_JuggleAway");
}

TEST_F(DoctorGraph, TheTemplateCarriesTheBotTheColliderMaskAndTheTuning) {
    // The mask is checked on the template itself, while the bot and the tuning below are read from
    // the hero cloned from it.
    engine::Node* prefab = engine::Resources::Load<engine::Node>("Prefabs/Actor/Doctor/Logic/Doctor_Logic");
    ASSERT_NE(prefab, nullptr);
    auto* mask = prefab->GetComponent<LogicColliderMask>();
    ASSERT_NE(mask, nullptr) << "hit tests find the hero by team only through its collider mask";
    // The mask must refer to the collider on its own node; a reference to another one would make
    // hit tests resolve to the wrong unit.
    EXPECT_EQ(mask->gpCollider, prefab->GetComponent<GPCollider>());

    auto* bot = dynamic_cast<bots::DoctorAIController*>(hero->AIController.get());
    ASSERT_NE(bot, nullptr);
    EXPECT_EQ(bot->node().name(), "AI");
    EXPECT_EQ(bot->engageDistance, 8.0f);
    const auto* agent = bot->GetComponent<engine::NavMeshAgent>();
    ASSERT_NE(agent, nullptr) << "the bot plans its paths through the agent on its own node";
    EXPECT_EQ(agent->radius, 0.5f);
    EXPECT_FALSE(bot->active) << "the match manager switches bots on";

    EXPECT_EQ(hero->Const_ComboColdDown, 1.0f);
    EXPECT_EQ(hero->Skill0_AttackInjuryType, InjuryType::Juggle);
    ASSERT_TRUE(hero->Skill2_Const_SmokePrefab);
    EXPECT_NE(dynamic_cast<Doctor_SmokeBomb*>(hero->Skill2_Const_SmokePrefab.get()), nullptr);
    EXPECT_NE(hero->GPCollider->categoryBits() & GPFilterData::TEAM1_ACTOR, 0)
        << "the born hero's collider carries its team's actor bit";
}

TEST_F(DoctorGraph, TheComboStepsThroughTheAttackIndexAndFallsBackWhenTheChargeRunsOut) {
    Tick(15);
    ASSERT_EQ(StateName(), "Idle");
    Tap(InputCommand::Attack);
    Tick(6);
    ASSERT_EQ(StateName(), "Attack");
    EXPECT_EQ(hero->AttackIndex, 1) << "the first step's hit is out";
    // The charge drains by one a second, about 0.033 a tick. A value above 0.8 therefore means
    // that the hit came out less than six ticks ago.
    EXPECT_GT(hero->ComboCharge, 0.8f) << "set to the cold-down at the hit, then running out";
    EXPECT_LE(hero->ComboCharge, hero->Const_ComboColdDown);
    // Ten ticks take about 0.33 off the charge, so more than 0.4 is left when the next tap comes
    // and the combo goes on from index 1.
    Tick(10);
    ASSERT_EQ(StateName(), "Idle") << "no second tap: the step ends";

    // Within the charge a tap from Idle goes on with the next step.
    Tap(InputCommand::Attack);
    Tick(2);
    EXPECT_EQ(StateName(), "Attack_01");
    Tick(15);
    ASSERT_EQ(StateName(), "Idle");
    EXPECT_EQ(hero->AttackIndex, 2);

    // The charge runs out a second after the step: the combo starts over.
    Tick(31);
    EXPECT_EQ(hero->AttackIndex, 0);
    EXPECT_EQ(hero->ComboCharge, 0.0f);
    Tap(InputCommand::Attack);
    Tick(2);
    EXPECT_EQ(StateName(), "Attack");

    // A hit during the combo returns it to the first step as well.
    Tick(8);
    ASSERT_EQ(hero->AttackIndex, 1);
    hero->StrikeAction(InjuryType::Stand, {0.0f, 0.0f, 0.0f}, false, true, nullptr);
    Tick(2);
    EXPECT_EQ(StateName(), "Hit_Stand");
    EXPECT_EQ(hero->AttackIndex, 0);
    EXPECT_EQ(hero->ComboCharge, 0.0f);
}

TEST_F(DoctorGraph, TheSmokeBombBlindsEnemiesInsideBlocksSightAndGoesBackToItsPool) {
    ASSERT_EQ(SmokeBombs().size(), 2u) << "two smoke bombs prespawned";
    EXPECT_TRUE(ThrownSmokeBombs().empty());
    // With the radius of 2.5 set below, the units at a distance of 1.5 are inside the smoke and
    // the one at 6 is outside. The friend is inside too, so only its team can spare it.
    BasePlayerActor* inside = Spawn(5, LogicUnitTeam::Team2, {1.5f, 0.0f, 0.0f});
    BasePlayerActor* outside = Spawn(6, LogicUnitTeam::Team2, {6.0f, 0.0f, 0.0f});
    BasePlayerActor* friendInside = Spawn(1, LogicUnitTeam::Team1, {-1.5f, 0.0f, 0.0f});
    ASSERT_TRUE(inside && outside && friendInside);
    Tick(15);
    // This has to be set before the throw, because the bomb takes the skill's values with it; the
    // check of its radius below relies on that.
    hero->Skill2_Const_SmokeRadius = 2.5f;

    Tap(InputCommand::Skill, 2);
    Tick(3);
    ASSERT_EQ(StateName(), "Skill2");
    const std::vector<Doctor_SmokeBomb*> thrown = ThrownSmokeBombs();
    ASSERT_EQ(thrown.size(), 1u);
    Doctor_SmokeBomb* smoke = thrown[0];
    EXPECT_EQ(SmokeBombs().size(), 8u) << "two for each of the four Doctors; the pool does not grow";
    EXPECT_EQ(smoke->Creator.get(), hero);
    EXPECT_EQ(smoke->team(), LogicUnitTeam::Team1);
    EXPECT_FLOAT_EQ(smoke->LogicTransform()->position().x, 0.0f);
    EXPECT_EQ(smoke->Const_KeepTime, 6.0f) << "the skill's values go with the bomb";
    EXPECT_EQ(smoke->Const_SmokeRadius, 2.5f);

    Tick(2);
    EXPECT_TRUE(inside->IsBlind);
    EXPECT_FALSE(outside->IsBlind) << "outside the smoke";
    EXPECT_FALSE(friendInside->IsBlind) << "the Doctor's own team sees in its smoke";
    // The line runs along x from -5 to 5 at height 1, straight through the smoke around the
    // origin. The same line is tested with and without the fog bit, so the fog alone makes the
    // difference.
    const engine::Vector3 west{-5.0f, 1.0f, 0.0f}, east{5.0f, 1.0f, 0.0f};
    EXPECT_FALSE(VisibilityManager::TestRaycastVisible(
        west, east, GPFilterData::OCCLUDER | GPFilterData::OCCLUDER_FOG, nullptr, nullptr))
        << "the fog blocks sight through the smoke";
    EXPECT_TRUE(VisibilityManager::TestRaycastVisible(west, east, GPFilterData::OCCLUDER, nullptr, nullptr))
        << "a sight that sees through fog sees through it";

    // Six seconds after the throw the smoke's machine stops and the bomb is back in the pool.
    Tick(6 * 30 - 8);
    EXPECT_EQ(ThrownSmokeBombs().size(), 1u);
    Tick(6);
    EXPECT_TRUE(ThrownSmokeBombs().empty());
    EXPECT_FALSE(inside->IsBlind) << "the blindness ends with the smoke";
    EXPECT_TRUE(VisibilityManager::TestRaycastVisible(
        west, east, GPFilterData::OCCLUDER | GPFilterData::OCCLUDER_FOG, nullptr, nullptr));

    // The next throw takes a bomb from the pool again and blinds anew.
    hero->Skill2_CDValue = 1.0f;
    Tap(InputCommand::Skill, 2);
    Tick(5);
    ASSERT_EQ(ThrownSmokeBombs().size(), 1u);
    EXPECT_EQ(SmokeBombs().size(), 8u);
    EXPECT_TRUE(inside->IsBlind);
}

TEST_F(DoctorGraph, ASkillBreaksAReactionOnlyWhereTheHeroAllowsIt) {
    Tick(15);
    struct Case {
        const char* what;
        std::function<void(BasePlayerActor&)> react;
        // A pointer to member lets each row name the permission flag that belongs to its reaction,
        // so one loop can switch any of them.
        bool BasePlayerActor::*allow;
        const char* reaction;
    };
    const std::vector<Case> cases = {
        {"a stand hit",
         [](BasePlayerActor& h) { h.StrikeAction(InjuryType::Stand, {}, false, true, nullptr); },
         &BasePlayerActor::Skill1_CanBreakHit, "Hit_Stand"},
        {"a juggle", [](BasePlayerActor& h) { h.TryTransit("Hit_Juggle", true); },
         &BasePlayerActor::Skill1_CanBreakJuggle, "Hit_Juggle"},
        {"rising", [](BasePlayerActor& h) { h.TryTransit("Rise", true); },
         &BasePlayerActor::Skill1_CanBreakRise, "Rise"},
        {"a stun", [](BasePlayerActor& h) { h.Stun(2.0f); }, &BasePlayerActor::Skill1_CanBreakStun,
         "Hit_Stun"},
    };
    for (const Case& c : cases) {
        // Each reaction is played twice, first with its flag off and then on, which makes eight
        // passes in all.
        for (bool allowed : {false, true}) {
            hero->*c.allow = allowed;
            // A full cooldown leaves the flag as the deciding condition; after an allowed pass the
            // shift would otherwise still be cooling down.
            hero->Skill1_CDValue = 1.0f;
            c.react(*hero);
            Tick(1);
            ASSERT_EQ(StateName(), c.reaction) << c.what;
            Tap(InputCommand::Skill, 1);
            Tick(1);
            EXPECT_EQ(StateName(), allowed ? "Skill1" : c.reaction)
                << c.what << (allowed ? ", allowed" : ", not allowed");
            Tick(10);  // past the 0.3 s in which a refused tap stays valid
            // Clears the flag so that the next row is judged by its own flag alone.
            hero->*c.allow = false;
            // The two-second stun would outlast the 12 ticks played since it began, so it is dealt
            // with before the hero is sent to Idle for the next pass.
            hero->Stun(-1.0f);
            hero->TryTransit("Idle", true);
            Tick(2);
        }
    }
}

}  // namespace
