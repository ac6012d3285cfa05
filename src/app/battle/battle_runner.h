// A headless bot battle from start to result: loads the level with the local stream, lets bots play
// every player, runs one logic tick per rendered frame on the manual clock (as fast as the machine
// allows, or paced to real time) until the mode names a winner or the game-time cap, and collects
// the figures of the result table from the rules' records.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/battle/battle_options.h"
#include "app/battle/bot_director.h"
#include "variables/logic_unit_team.h"

namespace battle {

/// The battle cannot start from this input (a level or hero that does not load); the message is
/// one line.
struct BattleSetupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PlayerRow {
    std::int32_t id = 0;
    std::string name;
    std::string hero;
    LogicUnitTeam team = LogicUnitTeam::Neutral;
    std::int32_t kills = 0;
    std::int32_t deaths = 0;
    std::int32_t assists = 0;
    std::int32_t damage = 0;
    std::int32_t ppSpent = 0;
    std::int32_t itemsBought = 0;
    std::int32_t respawns = 0;
    float score = 0.0f;
};

/// What is shown while the battle runs.
struct LiveFigures {
    double gameSeconds = 0.0;
    float team1Score = 0.0f;
    float team2Score = 0.0f;
    std::int32_t team1Kills = 0;
    std::int32_t team2Kills = 0;
};

struct BattleResult {
    std::string level;
    std::int32_t seed = 0;
    /// Neutral when the battle ended without a winner.
    LogicUnitTeam winner = LogicUnitTeam::Neutral;
    bool interrupted = false;
    LiveFigures final;
    std::int32_t bestPlayer = -1;
    std::vector<PlayerRow> players;
    std::int32_t frames = 0;
    std::uint64_t stateHash = 0;
    double wallSeconds = 0.0;
    // Battle-wide counts.
    std::int32_t kills = 0;
    std::int32_t respawns = 0;
    std::int32_t captures = 0;
    std::int32_t loads = 0;
    std::int32_t purchases = 0;
    /// Per hero name: how often each skill ("attack", "skill0".."skill2", "ultra") was entered.
    std::map<std::string, std::map<std::string, std::int32_t>> skillUses;

    double speed() const { return wallSeconds > 0.0 ? final.gameSeconds / wallSeconds : 0.0; }
};

class BattleRunner {
public:
    explicit BattleRunner(BattleOptions options);
    ~BattleRunner();
    BattleRunner(const BattleRunner&) = delete;
    BattleRunner& operator=(const BattleRunner&) = delete;

    /// Loads the level and the local stream and checks every player's hero; throws
    /// BattleSetupError.
    void Load();
    /// One rendered frame (one logic tick once the match runs); false when the battle is over
    /// (a winner, the cap, or the match stopped).
    bool Step();
    /// Stops early (Ctrl-C); the result says so.
    void Interrupt() { m_interrupted = true; }
    LiveFigures Live() const;
    /// The figures of the ended battle; writes the replay when asked (throws std::runtime_error
    /// when it cannot be written).
    BattleResult Finish();

    const BattleOptions& options() const { return m_options; }

private:
    struct Watch {
        bool alive = false;
        bool bornOnce = false;
        std::string state;
        std::vector<std::int32_t> slots;
    };
    void ApplyPlayerCount();
    void CheckHeroes();
    void Observe();
    void Pace();

    BattleOptions m_options;
    BotDirector m_director;
    std::vector<Watch> m_watch;
    std::int32_t m_frameCap = 0;
    std::int32_t m_loads = 0;
    LogicUnitTeam m_loadHolder = LogicUnitTeam::Neutral;
    bool m_interrupted = false;
    bool m_loaded = false;
    std::int32_t m_stalledFrames = 0;
    std::int32_t m_lastFrame = -1;
    std::map<std::string, std::map<std::string, std::int32_t>> m_skills;
    std::vector<std::int32_t> m_respawns;
    std::vector<std::int32_t> m_purchases;
    std::chrono::steady_clock::time_point m_start;
    double m_engineSeconds = 0.0;
};

/// Team names as the table prints them.
const char* TeamName(LogicUnitTeam team);

}  // namespace battle
