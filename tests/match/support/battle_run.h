// Plays the scripted battle in the test's scene: recorded by the local stream, or from replay lists.
#pragma once

#include <cstdint>
#include <string>

#include "match/local_frame_stream.h"
#include "match/replay_data.h"
#include "match/replay_frame_stream.h"
#include "match/support/match_fixture.h"
#include "match/support/scripted_battle.h"

namespace matchtest {

class BattleRun : public BattleScene {
protected:
    /// Plays `frames` logic frames of the named battle from the local stream, scripted commands
    /// for every player; returns the replay of it (reports with dumps included).
    GameReplayData RecordLocal(const std::string& battle, std::int32_t frames, std::int32_t seed = 424242);
    /// Starts the replay's battle from its lists in the (fresh) engine and runs it to its end
    /// unpaced. Returns the final state hash.
    std::uint64_t PlayReplay(const GameReplayData& data, const std::string& battle);
    /// A fresh engine for the next match.
    void Restart();

    ReplayFrameStream* replay = nullptr;
};

}  // namespace matchtest
