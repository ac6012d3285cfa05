// A battle scene for the rules: the match manager with a local frame stream and the command
// executor, hero actors of both teams, and helpers that run whole logic ticks without engine time.
// Heroes step on and off capture points by input commands (attack press with the point's index,
// attack release to leave), so a scripted match drives presence exactly as sensor contacts do.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "core/logic_transform.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "match/game_manager.h"
#include "match/input_command.h"
#include "units/actor.h"

class PointPresence;

namespace modestest {

/// A hero that enters the place its attack press names and leaves it on release; a skill press
/// with index i hits player i for 100 (i below 10) or kills player i - 10.
class ModeHero : public Actor {
public:
    /// The places heroes can step on, by command index.
    static inline std::vector<PointPresence*> places;
    std::int32_t place = -1;

    void OnApplyCommand(const InputCommand& command) override;
    void VisitSimulatedState(engine::FieldVisitor& v) override;
};

/// A match manager whose player list can be set without loading.
class ModeGameManager : public GameManager {};

class ModeScene : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::Node* MakeNode(const std::string& name, engine::Node* parent = nullptr);
    /// A copy of a scene piece from tests/modes/fixtures ("Modes/ResLoadArena") in the battle scene.
    engine::Node* LoadPiece(const std::string& path);
    /// The component of type T on the child `name` of `root`.
    template <class T>
    static T* Find(engine::Node& root, const std::string& name) {
        for (T* component : root.GetComponentsInChildren<T>(true))
            if (component->node().name() == name) return component;
        return nullptr;
    }
    template <class T>
    T* MakeBehaviour(const std::string& name, engine::Node* parent = nullptr) {
        engine::Node* node = MakeNode(name, parent);
        node->AddComponent<LogicTransform>();
        return node->AddComponent<T>();
    }
    /// The match manager, `players` heroes (first half Team1), the executor and a local stream.
    /// Call before the rules' objects are made only if they must start after the heroes.
    template <class Hero = ModeHero>
    void MakeMatch(std::int32_t players) {
        MakeManagerAndClients(players);
        for (std::int32_t i = 0; i < players; ++i)
            AddHero(MakeBehaviour<Hero>("Hero" + std::to_string(i)), i, players);
        MakeStreamAndExecutor();
    }
    void MakeManagerAndClients(std::int32_t players);
    void AddHero(ModeHero* hero, std::int32_t id, std::int32_t players);
    void MakeStreamAndExecutor();
    /// Runs rendered frames of exactly one logic tick each (the first frames load and start); false
    /// once the logic no longer advances (the match has finished).
    bool Tick(std::int32_t ticks = 1);
    /// Runs ticks until logic time has reached `seconds` or the match has finished.
    void RunUntil(float seconds);
    /// Issues a command for `player` in the next logic frame.
    static void Command(std::int32_t player, const InputCommand& command);
    static void Enter(std::int32_t player, std::int32_t place);
    static void Leave(std::int32_t player);

    ModeHero* hero(std::int32_t player) { return heroes[static_cast<std::size_t>(player)]; }

    testsupport::LogCapture log;
    engine::Scene* scene = nullptr;
    GameManager* manager = nullptr;
    std::vector<ModeHero*> heroes;
};

}  // namespace modestest
