// Lilith's graph as authored: the hero template is loaded from assets/, cloned and born in a small
// battle scene, then every state of her machine is reached once by scripted commands and hit
// reactions, and the cases below check her own rules: the soul-out's energy gate, drain and return,
// the body that passes half of its damage on and breaks the ghost when it dies, the puppet that
// replays her ten frames late, and the soul blast's three slowing blasts. Each spawned unit is
// followed until it is back in its pool.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "content/support/hero_steps.h"
#include "core/logic_pool.h"
#include "units/buff_manager.h"
#include "units/lilith_actor.h"
#include "units/lilith_ghostless_actor.h"
#include "units/lilith_puppet_actor.h"
#include "units/lilith_units.h"

namespace {

using content_test::Cmd;
namespace act = content_test::act;

class LilithGraph : public content_test::HeroGraph<Lilith_Actor> {
protected:
    LilithGraph() : HeroGraph("Lilith") {}

    // Her units come from the scene's pool, the soul blast's slow needs the buff manager.
    void AddManagers() override {
        engine::Node::CreateIn(*scene, "Pool")->AddComponent<LogicPool>();
        Wake(engine::Node::CreateIn(*scene, "Buffs")->AddComponent<ActorBuffManager>());
    }

    /// Born and standing.
    void ToIdle() {
        Tick(15);
        ASSERT_EQ(StateName(), "Idle");
    }

    static bool InPool(const LogicUnit& unit) { return !unit.node().activeSelf(); }

    static std::vector<Lilith_Soulblast*> LiveBlasts() {
        return engine::Object::FindObjectsOfType<Lilith_Soulblast>(false);
    }

    /// Errors and exceptions logged so far.
    static std::vector<std::string> Failures(const testsupport::LogCapture& log) {
        std::vector<std::string> out = log.Errors();
        for (std::string& text : log.Texts(engine::LogType::Exception)) out.push_back(std::move(text));
        return out;
    }
};

TEST_F(LilithGraph, EveryStateIsReachedByCommandsAndReactions) {
    ASSERT_EQ(StateName(), "Born");
    ASSERT_TRUE(hero->alive);
    EXPECT_EQ(hero->hp(), 1800);

    const std::vector<Step> own = {
        {"attack tap", act::Tap(InputCommand::Attack), 5, "Attack"},
        {"second tap chains", act::Tap(InputCommand::Attack), 6, "Attack_01"},
        {"third tap chains", act::Tap(InputCommand::Attack), 2, "Attack_02"},
        {"combo ends", act::Wait(), 20, "Idle"},
        {"soul-out (skill 0 on press)", act::Tap(InputCommand::Skill, 0), 2, "Skill0"},
        {"the ghost roams", act::Wait(), 10, "Skill0"},
        {"a second press brings her back", act::Tap(InputCommand::Skill, 0), 2, "Skill0_Back"},
        {"back in her body, the cooldown refills", act::Wait(), 40, "Idle"},
        {"soul-out again", act::Tap(InputCommand::Skill, 0), 45, "Skill0"},
        {"the ghost breaks", act::Force("Skill0_Break"), 1, "Skill0_Break"},
        {"she stands again", act::Wait(), 22, "Idle"},
        {"shift (skill 1 on release)", act::Tap(InputCommand::Skill, 1), 2, "Skill1"},
        {"shift ends", act::Wait(), 20, "Idle"},
        {"soul blast (skill 2 on press)", act::Tap(InputCommand::Skill, 2), 2, "Skill2"},
        {"cast ends", act::Wait(), 20, "Idle"},
    };
    ASSERT_NO_FATAL_FAILURE(RunScript({BirthSteps(), own, UltimateSteps(20), ReactionSteps()}));
    DieAndDisappear();
    Respawn(1800);
}

TEST_F(LilithGraph, TheSoulOutNeedsMoreThanItsMinimumEnergy) {
    ToIdle();
    const struct {
        float energy;
        const char* state;
    } cases[] = {{0.0f, "Idle"}, {0.2f, "Idle"}, {0.25f, "Skill0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.energy);
        hero->Skill0_Energy = c.energy;
        Tap(InputCommand::Skill, 0);
        Tick(1);
        EXPECT_EQ(StateName(), c.state);
    }
    EXPECT_TRUE(hero->Skill0_IsGhostState());
}

// The body stands where she left it, and she comes back to exactly that place: neither her collider
// nor the body's shoves the other.
TEST_F(LilithGraph, TheGhostSpendsItsEnergyAndReturnsToTheBodyWhenItRunsLow) {
    ToIdle();
    hero->Skill0_Energy = 0.3f;
    Tap(InputCommand::Skill, 0);
    Tick(1);
    ASSERT_EQ(StateName(), "Skill0");
    const engine::Vector3 left = hero->Skill0_FreshInstancePosition;
    // To the bit: the return is a teleport, and nothing may push either of them.
    auto expectAtLeft = [&left](const LogicUnit& unit) {
        const engine::Vector3 at = unit.LogicTransform()->position();
        EXPECT_EQ(at.x, left.x);
        EXPECT_EQ(at.z, left.z);
    };

    // The ghost flies off along the stick while its energy drains at 0.2 a second.
    hero->ApplyCommand(InputCommand::Move(Cmd::Drag, {1.0f, 0.0f}, 0));
    Tick(20);
    EXPECT_EQ(StateName(), "Skill0");
    EXPECT_GT(hero->LogicTransform()->position().x, left.x + 1.0f);
    EXPECT_LT(hero->Skill0_Energy, 0.3f - 0.1f);
    const LogicUnit* body = hero->Skill0_FreshInstance.get();
    ASSERT_NE(body, nullptr);
    {
        SCOPED_TRACE("the body stays where she left it");
        expectAtLeft(*body);
    }
    hero->ApplyCommand(InputCommand::Move(Cmd::Release, {0.0f, 0.0f}, 0));

    // At 0.1 she is back where she left her body.
    Tick(12);
    EXPECT_EQ(StateName(), "Skill0_Back");
    EXPECT_LE(hero->Skill0_Energy, 0.1f);
    expectAtLeft(*hero);
    Tick(5);
    {
        SCOPED_TRACE("and stays there");
        expectAtLeft(*hero);
    }
    EXPECT_FALSE(hero->Skill0_IsGhostState());

    // Out of the ghost the energy refills (to the maximum over 10 seconds).
    const float spent = hero->Skill0_Energy;
    Tick(30);
    EXPECT_NEAR(hero->Skill0_Energy, spent + 0.1f, 0.01f);
}

TEST_F(LilithGraph, TheBodyPassesHalfOfItsDamageOnAndBreaksTheGhostWhenItDies) {
    ToIdle();
    Tap(InputCommand::Skill, 0);
    Tick(5);
    ASSERT_EQ(StateName(), "Skill0");
    auto* body = dynamic_cast<LilithGhostless_Actor*>(hero->Skill0_FreshInstance.get());
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->alive);
    const std::int32_t bodyHp = body->hp();

    body->ReceiveDamage(100, nullptr, 1.0f);
    EXPECT_EQ(hero->hp(), 1800 - 50);
    EXPECT_EQ(body->hp(), bodyHp - 100);
    Tick(2);
    EXPECT_EQ(StateName(), "Skill0") << "a wounded body keeps the ghost out";

    body->StrikeAction(InjuryType::Juggle, {0.0f, 0.0f, 0.0f}, false, true, nullptr);
    EXPECT_FALSE(body->alive) << "a juggling blow kills the body at once";
    EXPECT_EQ(hero->hp(), 1800 - 50) << "and passes no damage on";
    Tick(2);
    EXPECT_EQ(StateName(), "Skill0_Break");
    EXPECT_EQ(StateOf(*body), "Die");
    Tick(25);
    EXPECT_EQ(StateName(), "Idle");
    EXPECT_TRUE(InPool(*body)) << "the body's own graph returns it, once";

    // The pool hands the same body out again for the next soul-out, alive.
    hero->Skill0_Energy = 1.0f;
    hero->Skill0_CDValue = 1.0f;
    Tap(InputCommand::Skill, 0);
    Tick(3);
    ASSERT_EQ(StateName(), "Skill0");
    EXPECT_EQ(hero->Skill0_FreshInstance.get(), body);
    EXPECT_TRUE(body->alive);
    EXPECT_EQ(body->hp(), body->maxHp());
}

// The ghost breaks when its body dies or is gone; with the body alive it stays out. No case may log:
// the body's `alive` is read only while there is a body.
TEST_F(LilithGraph, TheGhostBreaksWithoutALiveBodyAndLogsNothing) {
    const struct {
        const char* what;
        void (*act)(Lilith_Actor&);
        const char* state;
    } cases[] = {
        {"the body stands", [](Lilith_Actor&) {}, "Skill0"},
        {"the body dies",
         [](Lilith_Actor& h) { dynamic_cast<LilithGhostless_Actor&>(*h.Skill0_FreshInstance).OnGhostDead(); },
         "Skill0_Break"},
        {"the body is gone", [](Lilith_Actor& h) { h.Skill0_FreshInstance = nullptr; }, "Skill0_Break"},
    };
    ToIdle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hero->Skill0_Energy = 1.0f;
        hero->Skill0_CDValue = 1.0f;
        Tap(InputCommand::Skill, 0);
        Tick(5);
        ASSERT_EQ(StateName(), "Skill0");
        ASSERT_NE(hero->Skill0_FreshInstance.get(), nullptr);
        const testsupport::LogCapture log;
        c.act(*hero);
        Tick(3);
        EXPECT_EQ(StateName(), c.state);
        EXPECT_EQ(Failures(log), std::vector<std::string>{});
        // Back to Idle for the next case, the body returned to its pool.
        if (StateName() == "Skill0") Tap(InputCommand::Skill, 0);
        Tick(60);
        ASSERT_EQ(StateName(), "Idle");
    }
}

// The puppet plays her machine's states from her records only: its own graph, which sees no stick
// and no buttons, must not take it out of the state it replays (her Move stays Move).
TEST_F(LilithGraph, ThePuppetReplaysHerStatesTenFramesLateAndLeavesWithTheUltimate) {
    ToIdle();
    hero->mp = hero->maxMp;
    Tap(InputCommand::Ultra);
    Tick(1);
    ASSERT_EQ(StateName(), "Ultra");
    auto* puppet = dynamic_cast<LilithPuppet_Actor*>(hero->Ultra_PuppetInstance.get());
    ASSERT_NE(puppet, nullptr);
    EXPECT_EQ(puppet->followActor.get(), hero);

    // Her states, one per tick; the puppet plays the one taken frameDelay + 1 ticks before.
    std::deque<std::string> hers;
    int compared = 0;
    for (int tick = 0; tick < 90; ++tick) {
        if (tick == 20) hero->ApplyCommand(InputCommand::Move(Cmd::Drag, {1.0f, 0.0f}, 0));
        if (tick == 30) hero->ApplyCommand(InputCommand::Move(Cmd::Release, {0.0f, 0.0f}, 0));
        if (tick == 40) Tap(InputCommand::Attack);
        hers.push_back(StateName());
        Tick(1);
        if (hers.size() > 11) {
            hers.pop_front();
            if (tick >= 20) {
                EXPECT_EQ(StateOf(*puppet), hers.front()) << "tick " << tick;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 60);
    ASSERT_TRUE(hero->Ultra_Using);

    // Six seconds after the cast the ultimate ends; the puppet disappears into its pool.
    Tick(6 * 30 - 90);
    EXPECT_FALSE(hero->Ultra_Using);
    // Its late update sees the ultimate over and sends it to Disappear, which despawns it when its
    // machine next runs.
    int frames = 0;
    while (!InPool(*puppet) && frames < 5) {
        Tick(1);
        ++frames;
    }
    EXPECT_TRUE(InPool(*puppet));
    EXPECT_LE(frames, 2);
    EXPECT_EQ(StateOf(*puppet), "Disappear");
}

TEST_F(LilithGraph, TheSoulBlastHitsThreeTimesHalfASecondApartAndSlows) {
    Lilith_Actor* enemy = Spawn(5, LogicUnitTeam::Team2, {0.0f, 0.0f, 3.0f});
    ASSERT_NE(enemy, nullptr);
    ToIdle();
    ASSERT_TRUE(LiveBlasts().empty()) << "prespawned blasts wait in the pool";
    const float speedScale = enemy->MoveSpeedScale;

    Tap(InputCommand::Skill, 2);
    std::vector<int> hitTicks;
    std::int32_t hp = enemy->hp();
    Lilith_Soulblast* blast = nullptr;
    for (int tick = 0; tick < 60; ++tick) {
        Tick(1);
        if (blast == nullptr && !LiveBlasts().empty()) blast = LiveBlasts().front();
        if (enemy->hp() < hp) {
            EXPECT_EQ(hp - enemy->hp(), 80);
            hitTicks.push_back(tick);
            hp = enemy->hp();
            EXPECT_LT(enemy->MoveSpeedScale, speedScale) << "slowed by the blast";
        }
    }
    ASSERT_NE(blast, nullptr);
    ASSERT_EQ(hitTicks.size(), 3u);
    EXPECT_EQ(hitTicks[1] - hitTicks[0], 15);
    EXPECT_EQ(hitTicks[2] - hitTicks[1], 15);
    EXPECT_EQ(blast->BlastRadius, 2.0f) << "taken from Skill2_Const_Radius";
    EXPECT_EQ(blast->BlastCountRemain, 0);
    EXPECT_TRUE(InPool(*blast)) << "its stop returns it";
    EXPECT_FLOAT_EQ(enemy->MoveSpeedScale, speedScale) << "the slow wears off";

    // A second cast takes a blast from the pool again.
    hero->Skill2_CDValue = 1.0f;
    Tap(InputCommand::Skill, 2);
    Tick(6);
    ASSERT_EQ(LiveBlasts().size(), 1u);
}

}  // namespace
