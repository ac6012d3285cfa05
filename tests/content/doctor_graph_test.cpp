// The Doctor's graph as authored: the hero template is loaded from assets/, cloned and born in a
// small battle scene, then every state of its machine is reached once by scripted commands and hit
// reactions — moves, the three-step combo, each skill, the ultimate, each reaction, death, respawn
// and the fall into the pit — and the test asserts the state the machine is in after each step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "actionplayer/player.h"
#include "actionplayer/state.h"
#include "actionplayer/state_machine.h"
#include "actionplayer/tasks/delayed_task_manager.h"
#include "core/global_game_event.h"
#include "core/logic_manager.h"
#include "core/logic_time.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "match/battle_hooks.h"
#include "match/game_manager.h"
#include "physics/gp_world.h"
#include "physics/logic_collider_mask.h"
#include "units/interaction_manager.h"
#include "units/player_actor.h"

namespace {

class SeededGameManager : public GameManager {
public:
    void SeedUnitIds(std::int32_t seed) { m_random.emplace(seed); }
};

using Cmd = InputCommand::CommandType;

class DoctorGraph : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStatics();
        engine::Time::UseManualClock(true);
        scene = &engine::SceneManager::CreateScene("DoctorGraph");
        engine::SceneManager::SetActiveScene(*scene);
        LogicManager::Init();
        LogicTime::logicTickRate = 30;
        LogicManager::instance()->logicTimeStep = 1.0f / 30.0f;
        LogicManager::InitLogic(1);
        engine::Node::CreateIn(*scene, "World")->AddComponent<GPWorld>();
        engine::Node* match = engine::Node::CreateIn(*scene, "Match");
        match->SetActive(false);
        auto* manager = match->AddComponent<SeededGameManager>();
        match->SetActive(true);
        manager->SeedUnitIds(1);
        Wake(engine::Node::CreateIn(*scene, "Interaction")->AddComponent<InteractionManager>());
        Wake(engine::Node::CreateIn(*scene, "Delayed")->AddComponent<ActionPlayer::DelayedTaskManager>());

        hero = SpawnDoctor(0, LogicUnitTeam::Team1, {0.0f, 0.0f, 0.0f});
        ASSERT_NE(hero, nullptr);
        Tick(1);
    }

    void TearDown() override { ResetStatics(); }

    /// A clone of the Doctor's template for `player`, woken (born at the next tick).
    static BasePlayerActor* SpawnDoctor(std::int32_t player, LogicUnitTeam team, engine::Vector3 position) {
        engine::Node* prefab =
            engine::Resources::Load<engine::Node>("Prefabs/Actor/Doctor/Logic/Doctor_Logic");
        if (prefab == nullptr) return nullptr;
        engine::Node* clone = engine::Object::Instantiate(*prefab);
        auto* doctor = clone != nullptr ? clone->GetComponent<BasePlayerActor>() : nullptr;
        if (doctor == nullptr) return nullptr;
        // The collider mask is not a registered data type yet, so the template cannot hold it: the
        // fixture adds it, as the template will, so that hit tests find the hero by team.
        if (clone->GetComponent<LogicColliderMask>() == nullptr) clone->AddComponent<LogicColliderMask>();
        doctor->PlayerId = player;
        doctor->set_team(team);
        doctor->LogicTransform()->set_position(position);
        for (LogicBehaviour* behaviour : clone->GetComponentsInChildren<LogicBehaviour>()) Wake(behaviour);
        return doctor;
    }

    static void ResetStatics() {
        engine::PlayerLoop::Reset();
        GlobalGameEvent::ClearHandlersAndCache();
        BattleHooks::Clear();
        LogicTime::logicTickRate = 30;
    }
    static void Wake(LogicBehaviour* behaviour) { LogicBehaviour::LogicWakeup(behaviour); }
    static void Tick(int count) {
        for (int i = 0; i < count; ++i) LogicManager::TickLogic();
    }

    std::string StateName() const {
        ActionPlayer::StateMachine* machine = hero->ActionPlayer->stateMachine();
        if (machine == nullptr || machine->currentState == nullptr) return "(none)";
        return machine->currentState->stateName();
    }

public:
    /// A bot's tap: press and release of a button in one frame, aimed along +z.
    void Tap(InputCommand (*build)(Cmd, engine::Vector2, std::int32_t), std::int32_t index = 0) {
        hero->ApplyCommand(build(Cmd::Press, {0.0f, 1.0f}, index));
        hero->ApplyCommand(build(Cmd::Release, {0.0f, 1.0f}, index));
    }

    engine::Scene* scene = nullptr;
    BasePlayerActor* hero = nullptr;
};

struct Step {
    std::string what;
    std::function<void(DoctorGraph&, BasePlayerActor&)> act;
    int ticks;
    std::string expected;
};

TEST_F(DoctorGraph, EveryStateIsReachedByCommandsAndReactions) {
    ASSERT_EQ(StateName(), "Born");
    ASSERT_TRUE(hero->alive);
    EXPECT_EQ(hero->hp(), 2200);

    auto tap = [](InputCommand (*build)(Cmd, engine::Vector2, std::int32_t), std::int32_t index = 0) {
        return [build, index](DoctorGraph& t, BasePlayerActor&) { t.Tap(build, index); };
    };
    auto nothing = [](DoctorGraph&, BasePlayerActor&) {};
    auto strike = [](InjuryType type) {
        return [type](DoctorGraph&, BasePlayerActor& h) {
            h.StrikeAction(type, {0.0f, 0.0f, 0.0f}, false, true, nullptr);
        };
    };
    auto force = [](const char* state) {
        return [state](DoctorGraph&, BasePlayerActor& h) { h.TryTransit(state, true); };
    };
    auto drag = [](DoctorGraph&, BasePlayerActor& h) {
        h.ApplyCommand(InputCommand::Move(Cmd::Drag, {1.0f, 0.0f}, 0));
    };
    auto release = [](DoctorGraph&, BasePlayerActor& h) {
        h.ApplyCommand(InputCommand::Move(Cmd::Release, {0.0f, 0.0f}, 0));
    };
    auto stun = [](DoctorGraph&, BasePlayerActor& h) { h.Stun(0.5f); };
    auto ultraWithFullMp = [](DoctorGraph& t, BasePlayerActor& h) {
        h.mp = h.maxMp;
        t.Tap(InputCommand::Ultra);
    };
    const std::vector<Step> script = {
        {"born, then idle", nothing, 15, "Idle"},
        {"stick dragged", drag, 2, "Move"},
        {"stick released", release, 2, "Idle"},
        {"attack tap", tap(InputCommand::Attack), 5, "Attack"},
        {"second tap chains", tap(InputCommand::Attack), 6, "Attack_01"},
        {"third tap chains", tap(InputCommand::Attack), 2, "Attack_02"},
        {"combo ends", nothing, 20, "Idle"},
        {"leap (skill 0 on release)", tap(InputCommand::Skill, 0), 2, "Skill0"},
        {"leap lands", nothing, 30, "Idle"},
        {"shift (skill 1 on release)", tap(InputCommand::Skill, 1), 2, "Skill1"},
        {"shift ends", nothing, 20, "Idle"},
        {"smoke (skill 2 on press)", tap(InputCommand::Skill, 2), 2, "Skill2"},
        {"smoke ends", nothing, 20, "Idle"},
        {"ultimate with full MP", ultraWithFullMp, 2, "Ultra"},
        {"ultimate ends", nothing, 65, "Idle"},
        {"stand hit", strike(InjuryType::Stand), 2, "Hit_Stand"},
        {"stand hit ends", nothing, 15, "Idle"},
        {"stand-back hit", strike(InjuryType::StandBack), 2, "Hit_StandBack"},
        {"stand-back ends", nothing, 25, "Idle"},
        {"stun", stun, 2, "Hit_Stun"},
        {"stun wears off", nothing, 20, "Idle"},
        {"juggle", force("Hit_Juggle"), 1, "Hit_Juggle"},
        {"juggle lands", nothing, 5, "Fall"},
        {"roll out of the fall", drag, 9, "Roll"},
        {"roll ends", release, 12, "Idle"},
        {"juggle down", force("Hit_JuggleDown"), 1, "Hit_JuggleDown"},
        {"lands, lies, rises", nothing, 26, "Rise"},
        {"rise ends", nothing, 13, "Idle"},
        {"juggle spin", force("Hit_JuggleSpin"), 5, "Fall"},
        {"fall and rise", nothing, 40, "Idle"},
        {"thrown away", force("Hit_JuggleAway"), 1, "Hit_JuggleAway"},
        {"lands away", nothing, 5, "FallAway"},
        {"rises after the throw", nothing, 40, "Idle"},
        {"against a wall", force("Hit_JuggleOnWall"), 1, "Hit_JuggleOnWall"},
        {"slides down the wall", nothing, 9, "FallOnWall"},
        {"rises from the wall", nothing, 40, "Idle"},
        {"rises facing back", force("RiseB"), 13, "Idle"},
        {"instant respawn state", force("InstantRespawn"), 2, "Idle"},
    };
    for (const Step& step : script) {
        step.act(*this, *hero);
        Tick(step.ticks);
        ASSERT_EQ(StateName(), step.expected) << "after: " << step.what;
    }

    // Death: lethal damage while idle leads to Die, whose stop makes the hero disappear.
    hero->ReceiveDamage(100000, nullptr, 1.0f);
    Tick(2);
    EXPECT_EQ(StateName(), "Die");
    EXPECT_TRUE(hero->IsDeadBody);
    Tick(50);
    EXPECT_FALSE(hero->alive) << "the stopped machine must make the hero disappear";

    // Respawn goes through Born with full hit points and ready skills.
    hero->Born();
    EXPECT_EQ(StateName(), "Born");
    EXPECT_EQ(hero->hp(), 2200);
    EXPECT_FALSE(hero->IsDeadBody);
    Tick(16);
    EXPECT_EQ(StateName(), "Idle");

    // The kill zone's path: Die_Cliff, then the stop.
    hero->KillActorCliff();
    Tick(1);
    EXPECT_EQ(StateName(), "Die_Cliff");
    Tick(35);
    EXPECT_FALSE(hero->alive);
}

TEST_F(DoctorGraph, SkillsWaitForTheirCooldownAndRefillWithLogicTime) {
    Tick(15);
    ASSERT_EQ(StateName(), "Idle");
    Tap(InputCommand::Skill, 1);
    Tick(20);
    ASSERT_EQ(StateName(), "Idle");
    EXPECT_LT(hero->Skill1_CDValue, 1.0f);
    Tap(InputCommand::Skill, 1);
    Tick(2);
    EXPECT_EQ(StateName(), "Idle") << "the shift is still cooling down";
    Tick(6 * 30);
    EXPECT_FLOAT_EQ(hero->Skill1_CDValue, 1.0f);
    Tap(InputCommand::Skill, 1);
    Tick(2);
    EXPECT_EQ(StateName(), "Skill1");
}

TEST_F(DoctorGraph, TheUltimateNeedsFullMPAndSpendsIt) {
    Tick(15);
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
    BasePlayerActor* enemy = SpawnDoctor(5, LogicUnitTeam::Team2, {0.0f, 0.0f, 1.2f});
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

}  // namespace
