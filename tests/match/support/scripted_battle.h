// The battle the stream and replay tests play until the sample battle exists: four heroes that move
// and fire bolts by input commands, the bolts joining and leaving the unit registry and drawing from
// LogicRandom. Battles are named, so that the end-to-end checks take the battle as a parameter and the
// sample battle's scene can join the table later.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "match/input_command.h"
#include "units/actor.h"

namespace matchtest {

class ScriptBolt : public LogicUnit {
public:
    engine::Vector3 velocity{0.0f, 0.0f, 0.0f};
    std::int32_t life = 0;

    LogicUnitType unitType() const override { return LogicUnitType::Bullet; }
    void LogicAwake() override;
    void LogicUpdate() override;
    void OnLogicDestroy() override;
    void VisitSimulatedState(engine::FieldVisitor& v) override;
};

class ScriptHero : public Actor {
public:
    engine::Vector2 direction{0.0f, 0.0f};

    void OnApplyCommand(const InputCommand& c) override;
    void LogicUpdate() override;
    void VisitSimulatedState(engine::FieldVisitor& v) override;
};

/// The commands the script issues for logic frame f, as (player, command).
std::vector<std::pair<std::int32_t, InputCommand>> ScriptFor(std::int32_t f);

/// A battle level built in the active scene: the match manager (seed and, unless a replay gives
/// them, the players), the units, the executor; the caller adds the frame stream.
struct BattleLevel {
    std::string name;
    std::int32_t players = 4;
    std::function<void(std::int32_t seed, bool setPlayers)> build;
};

/// The battles the end-to-end checks can play, by name ("ScriptedBattle").
const BattleLevel& FindBattleLevel(const std::string& name);

/// Adds, once per logic frame, the script's commands for the players this client plays.
class ScriptedPlayers : public engine::Component {
public:
    /// Players whose commands this component adds; empty: all.
    std::vector<std::int32_t> players;
    std::int32_t lastFrame = -1;
    void Update() override;
};

}  // namespace matchtest
