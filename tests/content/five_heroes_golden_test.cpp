// The golden scene of the hero roster: every hero class whose template is authored fights on both
// teams (the two lines face each other across the arena floor), each driven through its attack,
// its three skills, the ultimate and a sidestep by a scripted command list for twenty seconds of
// game time. The match state hash of every tick is folded into one value that every compiler and
// optimisation level must reproduce; the pinned value belongs to the set of heroes present.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/support/hero_fixture.h"
#include "core/logic_pool.h"

namespace {

using content_test::Cmd;

/// The hero classes in roster order; a class joins the scene once its template is authored.
const std::vector<std::string> kRoster = {"Doctor", "Avril", "Logan", "Violet", "Lilith"};

/// The folded hash by the heroes present (in roster order, comma-separated).
const std::map<std::string, std::uint64_t> kGoldenHashes = {
    {"Doctor,Avril,Logan,Violet", 0x3f945f4d5671a36aull},
    {"Doctor,Avril,Logan,Violet,Lilith", 0x2cd671ff8c875e7full},
};

constexpr int kSceneTicks = 600;  // twenty seconds at 30 ticks per second
constexpr int kGapTicks = 40;     // after an action, before the next one may start
constexpr float kLineDistance = 5.0f;
constexpr float kHeroSpacing = 3.0f;

enum class Button { Attack, Skill, Ultra, Move };

/// One scripted action: press, hold (dragging along the aim) for `hold` ticks, release.
struct Action {
    Button button;
    std::int32_t index;
    int hold;
};

/// The same cycle for every hero: each button the heroes have, with holds long enough for the
/// charged and aimed ones.
const std::vector<Action> kCycle = {
    {Button::Attack, 0, 10}, {Button::Skill, 0, 8}, {Button::Move, 0, 10}, {Button::Skill, 1, 8},
    {Button::Attack, 0, 4},  {Button::Skill, 2, 8}, {Button::Ultra, 0, 3},
};

/// FNV-1a over the eight bytes of each value, lowest first.
std::uint64_t Fold(std::uint64_t hash, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        hash ^= (value >> (8 * i)) & 0xFFu;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

bool TemplateExists(const std::string& name) {
    return !engine::Resources::FindFile("Prefabs/Actor/" + name + "/Logic/" + name + "_Logic").empty();
}

struct Fighter {
    std::string hero;
    BasePlayerActor* actor = nullptr;
    engine::Vector2 aim;
    std::size_t next = 0;  // the next action of the cycle
    int holdLeft = -1;     // ticks until the release of the running action; -1: none
    int readyTick = 0;     // the next action may start from this tick
    std::set<std::string> states;
};

class FiveHeroesGolden : public content_test::HeroScene {
protected:
    void SetUp() override {
        HeroScene::SetUp();
        engine::Node::CreateIn(*scene, "Pool")->AddComponent<LogicPool>();
    }

    static InputCommand Command(Button button, Cmd type, engine::Vector2 aim, std::int32_t index) {
        switch (button) {
            case Button::Attack:
                return InputCommand::Attack(type, aim, index);
            case Button::Skill:
                return InputCommand::Skill(type, aim, index);
            case Button::Ultra:
                return InputCommand::Ultra(type, aim, index);
            case Button::Move:
                break;
        }
        // The sidestep: the stick across the line of fight.
        return InputCommand::Move(type, {aim.y, -aim.x}, index);
    }

    /// This tick's commands of one fighter: the running action held or released, or the next one
    /// started once the hero stands or walks free.
    static void Script(Fighter& f, int tick) {
        BasePlayerActor& hero = *f.actor;
        if (f.holdLeft >= 0) {
            const Action& running = kCycle[f.next];
            if (f.holdLeft-- > 0) {
                hero.ApplyCommand(Command(running.button, Cmd::Drag, f.aim, running.index));
                return;
            }
            hero.ApplyCommand(Command(running.button, Cmd::Release, f.aim, running.index));
            f.next = (f.next + 1) % kCycle.size();
            f.readyTick = tick + kGapTicks;
            return;
        }
        const std::string state = StateName(hero);
        if (tick < f.readyTick || (state != "Idle" && state != "Move")) return;
        const Action& action = kCycle[f.next];
        if (action.button == Button::Ultra) hero.mp = hero.maxMp;
        hero.ApplyCommand(Command(action.button, Cmd::Press, f.aim, action.index));
        f.holdLeft = action.hold;
    }

    /// Keeps every hero in the fight: one brought low is healed to full (no deaths, so each one
    /// gets through its whole cycle).
    static void Heal(BasePlayerActor& hero) {
        if (hero.hp() < hero.maxHp() / 3) hero.set_hp(hero.maxHp());
    }
};

TEST_F(FiveHeroesGolden, EveryHeroUsesEverySkillAndTheSceneReproducesTheGoldenHash) {
    std::vector<std::string> present;
    for (const std::string& name : kRoster)
        if (TemplateExists(name)) present.push_back(name);
    ASSERT_GE(present.size(), 4u) << "the authored heroes are missing from " << engine::Resources::root();

    std::vector<Fighter> fighters;
    const float first = -0.5f * kHeroSpacing * static_cast<float>(present.size() - 1);
    for (int side = 0; side < 2; ++side) {
        const LogicUnitTeam team = side == 0 ? LogicUnitTeam::Team1 : LogicUnitTeam::Team2;
        for (std::size_t i = 0; i < present.size(); ++i) {
            const auto player = static_cast<std::int32_t>(side * 5 + static_cast<int>(i));
            const engine::Vector3 position{first + kHeroSpacing * static_cast<float>(i), 0.0f,
                                           side == 0 ? 0.0f : kLineDistance};
            BasePlayerActor* actor = SpawnHero(present[i], player, team, position);
            ASSERT_NE(actor, nullptr) << present[i];
            actor->visibleToEnemy = true;
            Fighter f;
            f.hero = present[i];
            f.actor = actor;
            f.aim = side == 0 ? engine::Vector2{0.0f, 1.0f} : engine::Vector2{0.0f, -1.0f};
            // The lines start out of step, so that not every hero acts in the same tick.
            f.readyTick = 20 + 3 * static_cast<int>(i) + 7 * side;
            fighters.push_back(f);
        }
    }
    GameManager* manager = GameManager::gm();
    ASSERT_NE(manager, nullptr);

    std::uint64_t hash = 0xCBF29CE484222325ull;
    int hurt = 0;
    for (int tick = 0; tick < kSceneTicks; ++tick) {
        for (Fighter& f : fighters) {
            Script(f, tick);
            if (f.actor->hp() < f.actor->maxHp()) ++hurt;
            Heal(*f.actor);
        }
        Tick(1);
        for (Fighter& f : fighters) f.states.insert(StateName(*f.actor));
        hash = Fold(hash, manager->GetStateHash());
    }

    for (const Fighter& f : fighters) {
        const std::string who = f.hero + " of player " + std::to_string(f.actor->PlayerId);
        for (const char* state : {"Skill0", "Skill1", "Skill2", "Ultra", "Move"})
            EXPECT_TRUE(f.states.count(state)) << who << " never reached " << state;
        const bool attacked = f.states.lower_bound("Attack") != f.states.end() &&
                              f.states.lower_bound("Attack")->rfind("Attack", 0) == 0;
        EXPECT_TRUE(attacked) << who << " never attacked";
    }
    EXPECT_GT(hurt, 0) << "no hero was ever hit";

    std::string key;
    for (const std::string& name : present) key += (key.empty() ? "" : ",") + name;
    const auto pinned = kGoldenHashes.find(key);
    ASSERT_NE(pinned, kGoldenHashes.end())
        << "no golden hash pinned for " << key << ": 0x" << std::hex << hash;
    EXPECT_EQ(hash, pinned->second) << key << ": 0x" << std::hex << hash;
}

}  // namespace
