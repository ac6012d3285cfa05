/*
 * Runs a named battle from the local stream while recording it, or again from the recorded lists.
 * PlayReplay installs the data that RecordLocal returned, and Restart goes between them to give
 * the second run a fresh engine. The runs use 7 and 13 ticks per rendered frame, so matching
 * reports also show that the grouping of logic frames does not matter.
 */
#include "match/support/battle_run.h"

#include "core/logic_time.h"
#include "match/game_recorder.h"

namespace matchtest {

GameReplayData BattleRun::RecordLocal(const std::string& battle, std::int32_t frames, std::int32_t seed) {
    MakeNode("Script")->AddComponent<ScriptedPlayers>();  // before the driver in scene order
    FindBattleLevel(battle).build(seed, true);
    MakeNode("Stream")->AddComponent<LocalFrameStream>();
    // Switched on before the first Frame call, so that the report of logic frame 0 is kept too.
    GameRecorder::RecordReports(true);
    MTLS::GameManager::unpacedTicksPerFrame = 7;
    for (int i = 0; i < 100000 && LogicTime::logicFrame() < frames; ++i) Frame(0.02f);
    GameReplayData data = *GameRecorder::Capture();
    GameRecorder::StopRecordingReports();
    // The stream records the frames it executed; keep exactly `frames` of them.
    data.frameStream.resize(static_cast<std::size_t>(frames));
    data.gameData.levelName = "TestLevel01";
    return data;
}

std::uint64_t BattleRun::PlayReplay(const GameReplayData& data, const std::string& battle) {
    // Installed before build, which gets false here and so sets no client data of its own.
    GameRecorder::Install(data);
    FindBattleLevel(battle).build(data.randomSeed, false);
    replay = MakeNode("Stream")->AddComponent<ReplayFrameStream>();
    MTLS::GameManager::unpacedTicksPerFrame = 13;
    for (int i = 0; i < 100000 && !replay->replayFinished(); ++i) Frame(0.02f);
    const GameManager* manager = GameManager::gm();
    return manager != nullptr ? manager->GetStateHash() : 0;
}

void BattleRun::Restart() {
    BattleScene::TearDown();
    BattleScene::SetUp();
}

}  // namespace matchtest
