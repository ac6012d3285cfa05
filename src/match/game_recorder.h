// Writes the running match as a replay file and starts a replay from one: the level named by the
// file is loaded, then "ReplayGame" (the replay stream and the command executor) beside it, and the
// new match manager takes the file's players and seed when it activates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/delegate.h"
#include "match/replay_data.h"

class GameRecorder {
public:
    static constexpr const char* REP_FOLDER_NAME = "Rep";
    static constexpr const char* REP_SUFFIX = "rep";
    static constexpr const char* REPLAY_SCENE = "ReplayGame";

    /// "{persistent data folder}/Rep".
    static std::string replayFolderPath();
    /// "{folder}/{name}.rep". Throws ArgumentException unless the name is a plain file name (no
    /// folder, no "." or "..", no control character, at most 100 bytes).
    static std::string GetReplayPath(const std::string& replayName);
    static bool IsPlainReplayName(const std::string& replayName);
    static bool CheckReplay(const std::string& name);

    /// Keeps the state report of every report frame of the running match (with its dump when
    /// asked), so that Save writes them beside the commands.
    static void RecordReports(bool withDumps);
    static void StopRecordingReports();

    /// The running match as a replay (seed, match data, players, the active stream's lists and the
    /// recorded reports).
    static std::optional<GameReplayData> Capture();
    /// Writes the running match to GetReplayPath(name), atomically, and logs
    /// "Game Rep Saved To: {0} \n{1}". Returns the path; throws on a bad name or a failed write.
    static std::string Save(const std::string& name);
    /// Reads and checks a replay file; throws IOException or DataError.
    static GameReplayData Load(const std::string& filePath);

    /// Starts a replay from a file path: logs "Replay Not Found: {0}" when there is none, an error
    /// when it cannot be read; otherwise loads the level and "ReplayGame". False when nothing was
    /// started.
    static bool Play(const std::string& filePath);
    /// The part of Play that needs no scenes: the replay lists and the hand-over of players and
    /// seed to the next match manager that activates.
    static void Install(const GameReplayData& data);
    static const std::optional<GameReplayData>& passReplayData() { return s_passReplayData; }
    /// Hooked on the driver's activation while a replay starts: gives the new match manager the
    /// replay's match data, players and seed, and unhooks itself.
    static void OnGameManagerAwake();

private:
    static inline std::optional<GameReplayData> s_passReplayData;
};
