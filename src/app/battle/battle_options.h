// The options of a headless bot battle (`fray battle`) and their parsing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace battle {

struct BattleOptions {
    std::string level = "Level02";
    /// The match seed; it also seeds the bots' draws.
    std::int32_t seed = 1;
    /// Players in the match, all bots; the first half (rounded up) plays Team1.
    std::int32_t players = 10;
    /// Game time after which the battle ends without a winner.
    double maxMinutes = 30.0;
    /// Where to write the recorded command stream (empty: nowhere).
    std::string replayPath;
    /// Pace the battle to real time instead of running as fast as the machine allows.
    bool realtime = false;
    /// Print per hero how often each skill was used.
    bool stats = false;
};

/// Reads the arguments after "battle"; throws app::UsageError with a one-line message.
BattleOptions ParseBattleOptions(const std::vector<std::string>& args);

}  // namespace battle
