// fray replay [--verify] FILE: re-simulates a replay headless and as fast as the machine allows,
// comparing its state reports with the ones the file holds (every report frame, 30 by default).
// Without stored reports it prints the final state hash. With --verify the first desync ends the
// run with exit code 1, naming the frame, the unit and the field. --save-reports OUT writes the replay
// again with the reports this run made (hashes and state dumps), to check later runs against.
#include <cstdio>
#include <exception>
#include <string>

#include "app/command_line.h"
#include "app/commands.h"
#include "core/delegate.h"
#include "core/logic_time.h"
#include "engine/file_io.h"
#include "engine/format.h"
#include "engine/player_loop.h"
#include "engine/time.h"
#include "match/game_recorder.h"
#include "match/replay_frame_stream.h"
#include "match/replay_verifier.h"

namespace app {
namespace {

/// Ticks per rendered frame of the headless run.
constexpr std::int32_t kTicksPerFrame = 1000;
/// Rendered frames a replay may take to load before it counts as broken.
constexpr int kLoadFrames = 100;

}  // namespace

int ReplayCommand(const std::vector<std::string>& args) {
    std::string file;
    bool verify = false;
    std::string saveTo;
    try {
        const ParsedArgs parsed = ParseArgs(args, {{"--verify", false}, {"--save-reports", true}});
        if (parsed.positional.empty()) return Usage("replay needs a replay file");
        if (parsed.positional.size() > 1)
            return Usage("replay takes one file, not '" + parsed.positional[1] + "'");
        file = parsed.positional[0];
        verify = parsed.Has("--verify");
        if (parsed.Has("--save-reports")) saveTo = parsed.options.at("--save-reports");
    } catch (const UsageError& e) {
        return Usage(e.message);
    }

    GameReplayData data;
    try {
        data = GameRecorder::Load(file);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fray: cannot read replay '%s': %s\n", file.c_str(), e.what());
        return 1;
    }
    engine::Time::UseManualClock(true);
    MTLS::GameManager::unpacedTicksPerFrame = kTicksPerFrame;
    ReplayVerifier verifier(data.reports);
    verifier.Attach();
    if (!saveTo.empty()) GameRecorder::RecordReports(true);
    bool finished = false;
    const auto onFinished = Delegate<void()>::From(&finished, [&finished] { finished = true; });
    ReplayFrameStream::onReplayFinished.Add(onFinished);
    if (!GameRecorder::Play(file)) {
        std::fprintf(stderr, "fray: cannot play replay '%s'\n", file.c_str());
        return 1;
    }
    // Frames to run: every recorded frame, at kTicksPerFrame per rendered frame, plus loading.
    const long long budget = static_cast<long long>(data.frameStream.size()) / kTicksPerFrame + kLoadFrames;
    long long ran = 0;
    std::size_t reported = 0;
    bool stopped = false;
    for (; ran < budget && !finished; ++ran) {
        engine::PlayerLoop::RunFrame(1.0f / 60.0f);
        for (; reported < verifier.desyncs().size(); ++reported) {
            const ReplayDesync& d = verifier.desyncs()[reported];
            std::printf("%s\n", engine::Format("desync at frame {0}: {1}", d.frame, d.detail).c_str());
        }
        if (verify && !verifier.desyncs().empty()) {
            stopped = true;
            break;
        }
    }
    const std::int32_t frames = LogicTime::logicFrame();
    const auto& last = verifier.lastReport();
    std::printf("%s\n",
                engine::Format("replay {0}: {1} frames of {2}, level {3}, {4} reports compared, {5} desyncs, "
                               "final state hash {6:X16}",
                               file, frames, data.frameStream.size(), data.gameData.levelName,
                               verifier.compared(), verifier.desyncs().size(),
                               GameManager::gm() != nullptr ? GameManager::gm()->GetStateHash() : 0ull)
                    .c_str());
    if (last)
        std::printf(
            "%s\n",
            engine::Format("last report: frame {0} state {1:X16}", last->frame, last->stateHash).c_str());
    if (!saveTo.empty() && finished) {
        GameReplayData withReports = data;
        withReports.reports =
            GameRecorder::Capture() ? GameRecorder::Capture()->reports : std::vector<ReplayReport>{};
        try {
            engine::WriteFileAtomically(saveTo, ReplayJson::Write(withReports));
            std::printf("%s\n", engine::Format("reports saved to {0}", saveTo).c_str());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "fray: cannot write '%s': %s\n", saveTo.c_str(), e.what());
            return 1;
        }
    }
    GameRecorder::StopRecordingReports();
    std::fflush(stdout);
    verifier.Detach();
    ReplayFrameStream::onReplayFinished.Remove(onFinished);
    engine::PlayerLoop::Reset();
    if (stopped) return 1;
    if (!finished) {
        std::fprintf(
            stderr,
            "fray: replay '%s' did not run to its end (is '%s' a battle level with a match manager?)\n",
            file.c_str(), data.gameData.levelName.c_str());
        return 1;
    }
    return 0;
}

}  // namespace app
