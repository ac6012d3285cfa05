// Test helpers of the battle HUD: a battle scene with a stream that records every command the HUD
// adds, a screen of 1280 x 720, readings written by hand, and builders of small canvas trees.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/vector2.h"
#include "match/frame_stream.h"
#include "match/input_command.h"
#include "match/support/match_fixture.h"
#include "ui/battle/battle_readings.h"

class BattleUI;

namespace hudtest {

/// A frame stream that keeps what is added and runs no frames.
class RecordingStream : public MTLS::FrameStream<InputCommand> {
public:
    std::vector<InputCommand> added;
    std::vector<std::int32_t> players;
    void AddCommandInternal(std::int32_t playerId, const InputCommand& command) override {
        players.push_back(playerId);
        added.push_back(command);
    }
    void OnGameLoadedInternal() override {}
    bool ExecuteFrameInternal(std::int32_t) override { return false; }
    bool LoopControlEnterInternal(std::int32_t) override { return true; }
};

class HudTest : public matchtest::BattleScene {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The match manager and driver (not stepped: no match runs), which commands need for the local
    /// player id and team relations for the local team.
    void StartDriver();
    /// A root screen canvas with a HUD root whose scaler has a constant `scale`.
    engine::Node* MakeHudCanvas(float scale = 1.0f);
    /// A child with a centred rectangle of `size` at `pos`, built inactive, set up by `setup`, then
    /// activated (so creation hooks see the authored fields).
    engine::Node* MakeChild(engine::Node* parent, const std::string& name, engine::Vector2 pos,
                            engine::Vector2 size, const std::function<void(engine::Node&)>& setup = {});
    /// A main camera at `position` turned by Euler angles.
    engine::Node* MakeMainCamera(engine::Vector3 position, engine::Vector3 euler);
    /// The commands added since the last call.
    std::vector<InputCommand> TakeCommands();
    hud::BattleReadings& readings() { return hud::MutableReadings(); }

    matchtest::TestGameManager* manager = nullptr;
    RecordingStream* stream = nullptr;
    BattleUI* battleUI = nullptr;
};

/// "Press(0,0)" style text of a command's kind and vector, for readable sequence checks.
std::string Describe(const InputCommand& command);
std::vector<std::string> Describe(const std::vector<InputCommand>& commands);

}  // namespace hudtest
