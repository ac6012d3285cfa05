// Logan's graph as authored: the hero template is loaded from assets/, cloned and born in a small
// battle scene (with the logic pool and the buff manager his skills need), then every state of his
// machine is reached once by scripted commands and reactions, and his special rules are checked
// against enemy heroes: the electric combo, the steered crash, the armor, the charged punch and the
// quake that his ultimate spawns from its pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/support/hero_steps.h"
#include "core/logic_pool.h"
#include "units/buff_manager.h"
#include "units/logan_actor.h"
#include "units/logan_units.h"

namespace {

using content_test::Cmd;
namespace act = content_test::act;

// Sends commands to one authored hero, runs the logic loop at 30 frames a second, and reads back
// state names, hit points and pool counts. The base fixture calls AddManagers before it spawns the
// hero, because his machine fills the quake's pool as it loads. ToIdle then waits out the birth,
// and EnemyAhead adds a target. Press and Release keep a button down across frames, which the held
// skills need, while the inherited Tap does both in one frame. Cooldowns, mana and the combo index
// are often set by hand so that a check starts from a known point.
class LoganGraph : public content_test::HeroGraph<Logan_Actor> {
protected:
    LoganGraph() : HeroGraph("Logan") {}

    void AddManagers() override {
        engine::Node::CreateIn(*scene, "Pool")->AddComponent<LogicPool>();
        Wake(engine::Node::CreateIn(*scene, "Buffs")->AddComponent<ActorBuffManager>());
    }

    /// An enemy Logan `distance` metres in front of the hero, born and idle.
    Logan_Actor* EnemyAhead(float distance) {
        // The clone is born at the next tick and needs 15 more frames to be idle, hence 16. The
        // hero's own logic runs through those frames too, so values that change with time must be
        // set after this call.
        Logan_Actor* enemy = Spawn(5, LogicUnitTeam::Team2, {0.0f, 0.0f, distance});
        Tick(16);
        return enemy;
    }
    void ToIdle() {
        Tick(15);
        ASSERT_EQ(StateName(), "Idle");
    }

    void Press(InputCommand (*build)(Cmd, engine::Vector2, std::int32_t), std::int32_t index = 0) {
        hero->ApplyCommand(build(Cmd::Press, {0.0f, 1.0f}, index));
    }
    void Release(InputCommand (*build)(Cmd, engine::Vector2, std::int32_t), std::int32_t index = 0) {
        hero->ApplyCommand(build(Cmd::Release, {0.0f, 1.0f}, index));
    }
};

TEST_F(LoganGraph, EveryStateIsReachedByCommandsAndReactions) {
    ASSERT_EQ(StateName(), "Born");
    EXPECT_EQ(hero->hp(), 2600);

    auto press = [this](std::int32_t index) {
        return [this, index](Logan_Actor&) { Press(InputCommand::Skill, index); };
    };
    auto release = [this](std::int32_t index) {
        return [this, index](Logan_Actor&) { Release(InputCommand::Skill, index); };
    };
    // Each row starts in the state the row before it left, so order and waits matter. The first
    // tap, for example, is still in Attack after 5 frames; the second tap comes at that point, and
    // 6 frames later the machine is in Attack_01.
    const std::vector<Step> own = {
        {"attack tap", act::Tap(InputCommand::Attack), 5, "Attack"},
        {"second tap chains", act::Tap(InputCommand::Attack), 6, "Attack_01"},
        {"third tap chains", act::Tap(InputCommand::Attack), 2, "Attack_02"},
        {"combo ends", act::Wait(), 20, "Idle"},
        {"crash pressed and held", press(0), 5, "Skill0"},
        {"crash released: end blast", release(0), 2, "Skill0_End"},
        {"blast ends", act::Wait(), 15, "Idle"},
        {"armor (skill 1 on press)", act::Tap(InputCommand::Skill, 1), 2, "Skill1"},
        {"armor stance ends", act::Wait(), 20, "Idle"},
        {"heavy punch charging", press(2), 5, "Skill2"},
        {"released: punch", release(2), 2, "Skill2_Punch"},
        {"punch ends", act::Wait(), 20, "Idle"},
    };
    // An ASSERT inside RunScript only leaves RunScript itself, so this wrapper is what ends the
    // test before the death checks.
    ASSERT_NO_FATAL_FAILURE(RunScript({BirthSteps(), own, UltimateSteps(35), ReactionSteps()}));

    DieAndDisappear();
    Respawn(2600);
}

// The bot's command patterns (one logic frame per rendered frame): each reaches its skill, and the
// held skills end on the bot's release.
TEST_F(LoganGraph, TheBotsCommandPatternsDriveEverySkill) {
    using Frame = std::vector<InputCommand>;
    const engine::Vector2 ahead{0.0f, 1.0f};
    const engine::Vector2 none{0.0f, 0.0f};
    const Frame moveTowards{InputCommand::Move(Cmd::Drag, ahead, 0)};
    // The stick stays dragged after this frame because no release follows, which is why the empty
    // beats of CoAttackX3 expect Move and not Idle once a strike ends.
    const Frame attackAndMove{InputCommand::Move(Cmd::Drag, ahead, 0),
                              InputCommand::Attack(Cmd::Press, ahead, 0),
                              InputCommand::Attack(Cmd::Release, ahead, 0)};
    struct Beat {
        Frame commands;
        int ticks;
        const char* expected;
    };
    const struct {
        const char* routine;
        std::vector<Beat> beats;
    } cases[] = {
        {"CoArmor",
         {{{InputCommand::Skill(Cmd::Press, none, 1), InputCommand::Skill(Cmd::Release, none, 1)},
           2,
           "Skill1"}}},
        {"CoUltra",
         {{{InputCommand::Ultra(Cmd::Press, ahead, 0), InputCommand::Ultra(Cmd::Drag, ahead, 0),
            InputCommand::Ultra(Cmd::Release, ahead, 0)},
           2,
           "Ultra"}}},
        {"CoCrash",
         {{moveTowards, 1, "Move"},
          {moveTowards, 1, "Move"},
          {{InputCommand::Skill(Cmd::Press, ahead, 0)}, 2, "Skill0"},
          {moveTowards, 1, "Skill0"},
          {moveTowards, 1, "Skill0"},
          {{InputCommand::Skill(Cmd::Release, ahead, 0)}, 2, "Skill0_End"}}},
        {"CoHeavyPunch",
         {{{InputCommand::Skill(Cmd::Press, none, 2)}, 2, "Skill2"},
          {{InputCommand::Skill(Cmd::Drag, ahead, 2)}, 1, "Skill2"},
          {{InputCommand::Skill(Cmd::Drag, ahead, 2)}, 1, "Skill2"},
          {{InputCommand::Skill(Cmd::Release, ahead, 2)}, 2, "Skill2_Punch"}}},
        {"CoAttackX3",
         {{attackAndMove, 2, "Attack"},
          {{}, 13, "Move"},
          {attackAndMove, 2, "Attack_01"},
          {{}, 20, "Move"},
          {attackAndMove, 2, "Attack_02"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.routine);
        // Each case starts from the same point: Idle by force, the stick released because the
        // crash and combo patterns leave it dragged, full mp, the skills ready (a value of 1) and
        // the combo at its first step.
        hero->TryTransit("Idle", true);
        hero->ApplyCommand(InputCommand::Move(Cmd::Release, none, 0));
        hero->mp = hero->maxMp;
        hero->Skill0_CDValue = hero->Skill1_CDValue = hero->Skill2_CDValue = 1.0f;
        hero->AttackIndex = 0;
        Tick(2);
        ASSERT_EQ(StateName(), "Idle");
        for (const Beat& beat : c.beats) {
            for (const InputCommand& command : beat.commands) hero->ApplyCommand(command);
            Tick(beat.ticks);
            EXPECT_EQ(StateName(), beat.expected);
        }
        // Lets the last skill run out before the next case forces Idle. For the ultimate that
        // makes 2 + 40 = 42 frames from the command, against the 37 after which the scripted walk
        // expects Idle.
        Tick(40);
    }
}

// Each step of the combo, entered through AttackIndex: its reaction follows the step's injury level,
// and the electric charge deals AttackElectricDamage more within the next second.
TEST_F(LoganGraph, ComboStepsStrikeHarderAndLeaveAnElectricCharge) {
    const struct {
        std::int32_t index;
        const char* state;
        float level;
        const char* reaction;
        std::int32_t strike;  // the step's Const_Attack*Damage
    } cases[] = {{0, "Attack", 0.6f, "Hit_StandBack", 100},
                 {1, "Attack_01", 1.0f, "Hit_StandBack", 120},
                 {2, "Attack_02", 2.0f, "Hit_Juggle", 160}};
    ToIdle();
    float x = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // A fresh enemy and a fresh spot for each step, away from the ones pushed before.
        x += 20.0f;
        hero->TryTransit("Idle", true);
        hero->GPBody->SetPosition({x, 0.0f, 0.0f}, true);
        Logan_Actor* enemy = Spawn(5 + c.index, LogicUnitTeam::Team2, {x, 0.0f, 1.2f});
        Tick(16);
        // Set after the 16 frames of waiting, because the index falls back to 0 when the combo
        // charge runs out. The full charge keeps it in place for the tap.
        hero->AttackIndex = c.index;
        hero->ComboCharge = 1.0f;
        Tap(InputCommand::Attack);
        Tick(1);
        EXPECT_EQ(StateName(), c.state);
        // Ticks at most 8 frames and stops on the first one that costs the enemy hit points, so
        // that what the electric charge deals later can be told from the strike.
        int frames = 0;
        while (enemy->hp() == 2600 && frames++ < 8) Tick(1);
        const std::int32_t afterHit = enemy->hp();
        ASSERT_LT(afterHit, 2600) << "the strike lands";
        Tick(2);
        EXPECT_FLOAT_EQ(hero->AttackInjuryTypeLevel, c.level);
        EXPECT_EQ(StateOf(*enemy), c.reaction);
        // With the 2 frames above this makes 37 after the hit, past the 30 of the charge's second,
        // so the total is final. For the third step the loss must be exactly 160 plus
        // AttackElectricDamage.
        Tick(35);
        EXPECT_GT(afterHit, enemy->hp()) << "the electric charge goes on after the strike";
        EXPECT_EQ(2600 - enemy->hp(), c.strike + hero->AttackElectricDamage)
            << "the strike and the whole electric charge within one second";
    }
    // The bounds fall to the weaker reaction.
    hero->AttackInjuryTypeLevel = 1.5f;
    EXPECT_EQ(hero->AttackInjuryType(), InjuryType::StandBack);
    hero->AttackInjuryTypeLevel = 0.5f;
    EXPECT_EQ(hero->AttackInjuryType(), InjuryType::Stand);
}

TEST_F(LoganGraph, ComboReturnsToItsFirstStepOnceTheChargeRunsOut) {
    ToIdle();
    Tap(InputCommand::Attack);
    Tick(12);
    ASSERT_EQ(StateName(), "Idle");
    EXPECT_EQ(hero->AttackIndex, 1);
    Tap(InputCommand::Attack);
    Tick(1);
    EXPECT_EQ(StateName(), "Attack_01") << "a tap within the combo charge goes on with the next step";
    // 12 frames bring the second step to its end, as they did the first, and 31 more are just over
    // one second without a tap. The next tap then opens with Attack and not Attack_02.
    Tick(12 + 31);
    EXPECT_EQ(hero->AttackIndex, 0);
    Tap(InputCommand::Attack);
    Tick(1);
    EXPECT_EQ(StateName(), "Attack");
}

TEST_F(LoganGraph, CrashRushesUntilReleasedAndEndsInABlast) {
    ToIdle();
    Logan_Actor* enemy = EnemyAhead(3.0f);
    Press(InputCommand::Skill, 0);
    Tick(8);
    EXPECT_EQ(StateName(), "Skill0");
    EXPECT_GT(hero->LogicTransform()->position().z, 0.8f) << "rushing ahead";
    EXPECT_LT(enemy->hp(), 2600) << "the rush hits on its way";
    EXPECT_LT(hero->Skill0_Var_Mana, hero->Skill0_Const_ManaMax);
    Release(InputCommand::Skill, 0);
    Tick(1);
    EXPECT_EQ(StateName(), "Skill0_End");
    Tick(4);
    EXPECT_EQ(StateOf(*enemy), "Hit_Juggle") << "the end blast throws the enemy up";
    Tick(15);
    EXPECT_EQ(StateName(), "Idle");
    const float spent = hero->Skill0_Var_Mana;
    Tick(30);
    EXPECT_GT(hero->Skill0_Var_Mana, spent) << "the mana refills once the rush is over";
}

TEST_F(LoganGraph, CrashFollowsTheStickAndStopsWhenTheManaRunsOut) {
    ToIdle();
    // Set after the idle wait and right before the press, since mana refills outside the rush.
    // With 0.5 left the rush must end by itself within 1 + 10 + 8 = 19 frames, about 0.63 s, with
    // no release sent.
    hero->Skill0_Var_Mana = 0.5f;
    Press(InputCommand::Skill, 0);
    Tick(1);
    ASSERT_EQ(StateName(), "Skill0");
    for (int i = 0; i < 10; ++i) {
        hero->ApplyCommand(InputCommand::Move(Cmd::Drag, {1.0f, 0.0f}, 0));
        Tick(1);
    }
    EXPECT_GT(hero->LogicTransform()->position().x, 0.3f) << "steered towards the stick";
    Tick(8);
    EXPECT_EQ(StateName(), "Skill0_End") << "still held, but out of mana";
    EXPECT_EQ(hero->Skill0_Var_Mana, 0.0f);
}

TEST_F(LoganGraph, ArmorHalvesTheDamageTakenForFourSeconds) {
    ToIdle();
    const auto lossOf = [this](std::int32_t damage) {
        const std::int32_t before = hero->hp();
        hero->ReceiveDamage(damage, nullptr, 1.0f);
        return before - hero->hp();
    };
    const std::int32_t plain = lossOf(200);
    ASSERT_GT(plain, 0);
    Tap(InputCommand::Skill, 1);
    Tick(2);
    ASSERT_EQ(StateName(), "Skill1");
    EXPECT_EQ(lossOf(200), plain / 2);
    // The three armor checks come 2, 92 and 127 frames after the tap. Four seconds are 120 frames,
    // so the last two stand on either side of the armor's end.
    Tick(3 * 30);
    EXPECT_EQ(lossOf(200), plain / 2) << "still armored after three seconds";
    Tick(35);
    EXPECT_EQ(lossOf(200), plain) << "the armor has worn off after four";
}

TEST_F(LoganGraph, HeavyPunchGrowsWithTheChargeTime) {
    const struct {
        int heldFrames;
        std::int32_t damage;
        const char* reaction;
    } cases[] = {{0, 120, "Hit_Stand"}, {20, 200, "Hit_StandBack"}, {38, 320, "Hit_JuggleAway"}};
    ToIdle();
    float x = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heldFrames);
        x += 20.0f;
        hero->TryTransit("Idle", true);
        hero->Skill2_CDValue = 1.0f;
        hero->GPBody->SetPosition({x, 0.0f, 0.0f}, true);
        Logan_Actor* enemy = Spawn(6, LogicUnitTeam::Team2, {x, 0.0f, 1.2f});
        Tick(16);
        Press(InputCommand::Skill, 2);
        // The extra frame lets the press enter Skill2, so even the case of 0 held frames has a
        // state to release from. The cases release after 1, 21 and 39 frames, about 0.03, 0.7 and
        // 1.3 s.
        Tick(1 + c.heldFrames);
        ASSERT_EQ(StateName(), "Skill2");
        Release(InputCommand::Skill, 2);
        Tick(1);
        ASSERT_EQ(StateName(), "Skill2_Punch");
        EXPECT_EQ(hero->Skill2_Var_Damage, c.damage);
        Tick(6);
        EXPECT_EQ(StateOf(*enemy), c.reaction);
        EXPECT_LT(enemy->hp(), 2600);
    }
}

TEST_F(LoganGraph, QuakeSpawnsFromItsPoolStunsInWideningRingsAndGoesBack) {
    ToIdle();
    ASSERT_NE(hero->Ultra_Const_QuakePrefab.get(), nullptr);
    LogicPool::Pool& pool = LogicPoolExtension::GetPool(hero->Ultra_Const_QuakePrefab.get());
    EXPECT_EQ(pool.remain(), 2) << "prespawned when the machine loaded";
    // The quake stands 1 m ahead: the enemy 4.5 m from it is outside the first ring (3 m).
    Logan_Actor* enemy = EnemyAhead(5.5f);
    // He stands 2 m from the quake at (0, 0, 1), inside even the first ring of 3 m, so his full
    // hit points at the end show the team check and not a lack of reach.
    Logan_Actor* friendly = Spawn(1, LogicUnitTeam::Team1, {2.0f, 0.0f, 1.0f});
    Tick(16);
    hero->mp = hero->maxMp;
    Tap(InputCommand::Ultra);
    Tick(12);
    ASSERT_EQ(StateName(), "Ultra");
    EXPECT_EQ(pool.remain(), 1) << "the quake is out";
    EXPECT_EQ(enemy->hp(), 2600) << "the first ring does not reach it";
    Tick(10);
    const std::int32_t afterSecond = enemy->hp();
    EXPECT_LT(afterSecond, 2600) << "the second ring (5 m) does";
    EXPECT_TRUE(enemy->IsStun());
    Tick(2);
    EXPECT_EQ(StateOf(*enemy), "Hit_Stun");
    Tick(10);
    EXPECT_LT(enemy->hp(), afterSecond) << "the third ring (7 m)";
    Tick(8);
    EXPECT_EQ(pool.remain(), 2) << "the quake's stop sent it back to its pool";
    // By now 42 frames have passed since the tap, and the third ring had hit by frame 34. A stun
    // of 36 frames begun then ends by frame 70, before the check at 72.
    Tick(30);
    EXPECT_EQ(StateOf(*enemy), "Idle") << "the stun of 1.2 s is over";
    EXPECT_EQ(friendly->hp(), 2600) << "the rings spare the hero's own team";
    EXPECT_FALSE(friendly->IsStun());
}

}  // namespace
