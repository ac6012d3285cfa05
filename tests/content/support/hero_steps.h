// Scripted walks through a hero's machine. A hero's graph test derives its fixture from
// HeroGraph<ItsActor>, constructed with the template's name (the one under Prefabs/Actor/); the
// hero is spawned and one tick old when a test starts. Its script is the hero's own rows, built
// from the `act` builders or from lambdas on the hero, between the rows every hero shares:
// BirthSteps() first, then SkillSteps() for skills tapped from Idle, UltimateSteps(frames) and
// ReactionSteps() (the shared reactions block: hits, stun, juggles, falls, roll, rises) last. RunScript acts,
// ticks and asserts the expected state row by row and names the hero, the step and the state on a failure:
//
//     class LilithGraph : public content_test::HeroGraph<Lilith_Actor> {
//     protected:
//         LilithGraph() : HeroGraph("Lilith") {}
//         void AddManagers() override { /* pools, buff managers the skills need */ }
//     };
//     TEST_F(LilithGraph, EveryStateIsReachedByCommandsAndReactions) {
//         const std::vector<Step> own = {
//             {"attack tap", act::Tap(InputCommand::Attack), 5, "Attack"},
//             {"heavy hit", [](Lilith_Actor& h) { h.SomeField = 1; }, 2, "Attack_01"},
//         };
//         const std::vector<Step> skills = SkillSteps({{"soul out (skill 0)", "soul back", 40}});
//         ASSERT_NO_FATAL_FAILURE(RunScript({BirthSteps(), own, skills, UltimateSteps(60),
//         ReactionSteps()})); DieAndDisappear(); Respawn(fullHp);
//     }
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "content/support/hero_fixture.h"

namespace content_test {

/// One row of a script: what it does to the hero, the logic frames to wait after it, and the state
/// the machine must be in then.
template <class Hero>
struct Step {
    std::string what;
    std::function<void(Hero&)> act;
    int ticks;
    std::string expected;
};

/// Builders for the acts every hero's script uses; each works on any hero, so it fits any Step.
namespace act {

using Act = std::function<void(BasePlayerActor&)>;

inline Act Wait() {
    return [](BasePlayerActor&) {};
}
/// A press and release of a button in one frame, aimed along +z.
inline Act Tap(InputCommand (*build)(Cmd, engine::Vector2, std::int32_t), std::int32_t index = 0) {
    return [build, index](BasePlayerActor& h) { HeroScene::Tap(h, build, index); };
}
inline Act Strike(InjuryType type) {
    return [type](BasePlayerActor& h) { h.StrikeAction(type, {0.0f, 0.0f, 0.0f}, false, true, nullptr); };
}
/// A transit to `state` that skips the machine's conditions.
inline Act Force(const char* state) {
    return [state](BasePlayerActor& h) { h.TryTransit(state, true); };
}
/// The move stick pushed along +x.
inline Act DragStick() {
    return [](BasePlayerActor& h) { h.ApplyCommand(InputCommand::Move(Cmd::Drag, {1.0f, 0.0f}, 0)); };
}
inline Act ReleaseStick() {
    return [](BasePlayerActor& h) { h.ApplyCommand(InputCommand::Move(Cmd::Release, {0.0f, 0.0f}, 0)); };
}
inline Act Stun(float seconds) {
    return [seconds](BasePlayerActor& h) { h.Stun(seconds); };
}
inline Act UltraWithFullMp() {
    return [](BasePlayerActor& h) {
        h.mp = h.maxMp;
        HeroScene::Tap(h, InputCommand::Ultra);
    };
}

}  // namespace act

/// A HeroScene whose hero under test is an `Hero` cloned from the template `heroName`: player 0 of
/// Team1 at the origin, spawned in SetUp and one tick old when a test starts.
template <class Hero>
class HeroGraph : public HeroScene {
protected:
    using Step = content_test::Step<Hero>;

    explicit HeroGraph(std::string name) : heroName(std::move(name)) {}

    void SetUp() override {
        HeroScene::SetUp();
        AddManagers();
        hero = Spawn(0, LogicUnitTeam::Team1, {0.0f, 0.0f, 0.0f});
        ASSERT_NE(hero, nullptr) << "Prefabs/Actor/" << heroName << " holds an actor of " << heroName
                                 << "'s class";
        Tick(1);
    }
    /// The scene parts the hero's skills need (pools, buff managers...), added before it spawns.
    virtual void AddManagers() {}

    /// Another `Hero` from the same template, born at the next tick; null when it is none.
    Hero* Spawn(std::int32_t player, LogicUnitTeam team, engine::Vector3 position) const {
        return dynamic_cast<Hero*>(SpawnHero(heroName, player, team, position));
    }

    std::string StateName() const { return HeroScene::StateName(*hero); }
    static std::string StateOf(const LogicUnit& unit) { return HeroScene::StateName(unit); }

    /// Every hero's first rows: born, then idle; the stick dragged and released.
    static std::vector<Step> BirthSteps() {
        return {
            {"born, then idle", act::Wait(), 15, "Idle"},
            {"stick dragged", act::DragStick(), 2, "Move"},
            {"stick released", act::ReleaseStick(), 2, "Idle"},
        };
    }
    /// A skill tapped from Idle: the row names of the tap and of the skill's end, and the frames
    /// from its state back to Idle.
    struct TappedSkill {
        std::string what;
        std::string ends;
        int ticksToIdle;
    };
    /// Skills 0, 1, 2... in order, each tapped from Idle, in its state two frames later and back in
    /// Idle after its frames.
    static std::vector<Step> SkillSteps(std::initializer_list<TappedSkill> skills) {
        std::vector<Step> steps;
        std::int32_t index = 0;
        for (const TappedSkill& skill : skills) {
            steps.push_back(
                {skill.what, act::Tap(InputCommand::Skill, index), 2, "Skill" + std::to_string(index)});
            steps.push_back({skill.ends, act::Wait(), skill.ticksToIdle, "Idle"});
            ++index;
        }
        return steps;
    }
    /// The ultimate with full MP, back in Idle `ticksToIdle` frames after it started.
    static std::vector<Step> UltimateSteps(int ticksToIdle) {
        return {
            {"ultimate with full MP", act::UltraWithFullMp(), 2, "Ultra"},
            {"ultimate ends", act::Wait(), ticksToIdle, "Idle"},
        };
    }
    /// The shared reactions block's rows, from and back to Idle: stand and stand-back hits, the
    /// stun, each juggle with its fall, the roll out of a fall, the rises and the instant-respawn
    /// state.
    static std::vector<Step> ReactionSteps() {
        return {
            {"stand hit", act::Strike(InjuryType::Stand), 2, "Hit_Stand"},
            {"stand hit ends", act::Wait(), 15, "Idle"},
            {"stand-back hit", act::Strike(InjuryType::StandBack), 2, "Hit_StandBack"},
            {"stand-back ends", act::Wait(), 25, "Idle"},
            {"stun", act::Stun(0.5f), 2, "Hit_Stun"},
            {"stun wears off", act::Wait(), 20, "Idle"},
            {"juggle", act::Force("Hit_Juggle"), 1, "Hit_Juggle"},
            {"juggle lands", act::Wait(), 5, "Fall"},
            {"roll out of the fall", act::DragStick(), 9, "Roll"},
            {"roll ends", act::ReleaseStick(), 12, "Idle"},
            {"juggle down", act::Force("Hit_JuggleDown"), 1, "Hit_JuggleDown"},
            {"lands, lies, rises", act::Wait(), 26, "Rise"},
            {"rise ends", act::Wait(), 13, "Idle"},
            {"juggle spin", act::Force("Hit_JuggleSpin"), 5, "Fall"},
            {"fall and rise", act::Wait(), 40, "Idle"},
            {"thrown away", act::Force("Hit_JuggleAway"), 1, "Hit_JuggleAway"},
            {"lands away", act::Wait(), 5, "FallAway"},
            {"rises after the throw", act::Wait(), 40, "Idle"},
            {"against a wall", act::Force("Hit_JuggleOnWall"), 1, "Hit_JuggleOnWall"},
            {"slides down the wall", act::Wait(), 9, "FallOnWall"},
            {"rises from the wall", act::Wait(), 40, "Idle"},
            {"rises facing back", act::Force("RiseB"), 13, "Idle"},
            {"instant respawn state", act::Force("InstantRespawn"), 2, "Idle"},
        };
    }

    /// Acts, ticks and checks the rows of `parts` in order, numbered across the parts; stops at
    /// the first row whose state is wrong.
    void RunScript(std::initializer_list<std::vector<Step>> parts) {
        std::size_t total = 0;
        for (const std::vector<Step>& part : parts) total += part.size();
        std::size_t number = 0;
        for (const std::vector<Step>& part : parts) {
            for (const Step& step : part) {
                ++number;
                step.act(*hero);
                Tick(step.ticks);
                ASSERT_EQ(StateName(), step.expected)
                    << heroName << ", step " << number << " of " << total << " (\"" << step.what
                    << "\"): expected " << step.expected;
            }
        }
    }

    /// Lethal damage while idle leads to Die, whose stop makes the hero disappear.
    void DieAndDisappear() {
        SCOPED_TRACE(heroName + " dies");
        hero->ReceiveDamage(100000, nullptr, 1.0f);
        Tick(2);
        EXPECT_EQ(StateName(), "Die");
        EXPECT_TRUE(hero->IsDeadBody);
        Tick(50);
        EXPECT_FALSE(hero->alive) << "the stopped machine must make the hero disappear";
    }

    /// Respawn goes through Born with full hit points, then to Idle; `atBirth` checks more at the
    /// birth, before the first tick.
    void Respawn(std::int32_t fullHp, const std::function<void()>& atBirth = {}) {
        SCOPED_TRACE(heroName + " respawns");
        hero->Born();
        EXPECT_EQ(StateName(), "Born");
        EXPECT_EQ(hero->hp(), fullHp);
        EXPECT_FALSE(hero->IsDeadBody);
        if (atBirth) atBirth();
        Tick(16);
        EXPECT_EQ(StateName(), "Idle");
    }

    /// The kill zone's path: Die_Cliff, then the stop.
    void FallIntoThePit() {
        SCOPED_TRACE(heroName + " falls into the pit");
        hero->KillActorCliff();
        Tick(1);
        EXPECT_EQ(StateName(), "Die_Cliff");
        Tick(35);
        EXPECT_FALSE(hero->alive);
    }

public:
    /// The tap of HeroScene on the hero under test.
    void Tap(InputCommand (*build)(Cmd, engine::Vector2, std::int32_t), std::int32_t index = 0) {
        HeroScene::Tap(*hero, build, index);
    }

    const std::string heroName;
    Hero* hero = nullptr;
};

}  // namespace content_test
