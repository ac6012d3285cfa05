/*
 * Saves the running match as a replay file and prepares a new match from such a file. While
 * recording is on, frame reports collect in one static store, and Capture copies them together
 * with the match settings and the stream's lists for Save to write. In the other direction, Play
 * loads a file and Install passes its lists to ReplayFrameStream, keeping the whole replay in
 * s_passReplayData. A hook then copies the settings into the next match manager that activates, so
 * Install has to run before the level is loaded.
 */
#include "match/game_recorder.h"

#include <filesystem>
#include <vector>

#include "engine/application.h"
#include "engine/exception.h"
#include "engine/file_io.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "match/match_driver.h"

namespace {

// Counts bytes, not characters: 34 characters of three UTF-8 bytes each make 102 and are refused.
constexpr std::size_t kMaxNameBytes = 100;

struct ReportRecording {
    bool active = false;
    bool withDumps = false;
    std::vector<ReplayReport> reports;
};

// The store is built on first use, so it does not depend on the order in which other statics are
// initialized.
ReportRecording& Recording() {
    static ReportRecording recording;
    return recording;
}

// The dump is taken while the report is being handled, which costs a full walk over the units for
// each report. Without a match manager the report is kept with no dump.
void OnFrameReport(const MTLS::FrameReport& report) {
    ReportRecording& r = Recording();
    if (!r.active) return;
    ReplayReport kept{report.frame, report.stateHash, std::nullopt};
    if (r.withDumps)
        if (const GameManager* manager = GameManager::gm()) kept.dump = manager->GetStateDump();
    r.reports.push_back(std::move(kept));
}

// Shared by RecordReports and StopRecordingReports, so that Remove gets the same delegate that Add
// got.
const Delegate<void(const MTLS::FrameReport&)> kReportHandler(&OnFrameReport);

}  // namespace

std::string GameRecorder::replayFolderPath() {
    return engine::Format("{0}/{1}", engine::Application::persistentDataPath(), REP_FOLDER_NAME);
}

bool GameRecorder::IsPlainReplayName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..") return false;
    for (const char c : name) {
        // Plain char may be signed, and bytes of non-ASCII UTF-8 text would then be negative and
        // fail the test for values below 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

std::string GameRecorder::GetReplayPath(const std::string& replayName) {
    if (!IsPlainReplayName(replayName))
        throw engine::ArgumentException(
            "a replay name is a plain file name of at most 100 bytes without '/', "
            "'\\' or control characters");
    return engine::Format("{0}/{1}.{2}", replayFolderPath(), replayName, REP_SUFFIX);
}

bool GameRecorder::CheckReplay(const std::string& name) {
    // Tested first because GetReplayPath throws on such a name, while this method answers false.
    if (!IsPlainReplayName(name)) return false;
    std::error_code error;
    return std::filesystem::is_regular_file(GetReplayPath(name), error);
}

void GameRecorder::RecordReports(bool withDumps) {
    ReportRecording& r = Recording();
    // Calling this again while recording does not add the handler twice; it only changes withDumps
    // and drops the reports kept so far.
    if (!r.active) MTLS::GameManager::onFrameReport.Add(kReportHandler);
    r.active = true;
    r.withDumps = withDumps;
    r.reports.clear();
}

void GameRecorder::StopRecordingReports() {
    ReportRecording& r = Recording();
    if (r.active) MTLS::GameManager::onFrameReport.Remove(kReportHandler);
    r.active = false;
    // The reports are dropped here as well, so Save has to be called before recording stops if
    // they are to be in the file.
    r.reports.clear();
}

std::optional<GameReplayData> GameRecorder::Capture() {
    const GameManager* manager = GameManager::gm();
    auto* stream = MTLS::FrameStream<InputCommand>::derivedInstance();
    if (manager == nullptr || stream == nullptr) return std::nullopt;
    GameReplayData data;
    data.randomSeed = manager->m_randomSeed;
    data.gameData = manager->gameData;
    data.playerInfos = manager->playerInfos;
    // Frames first: an entry's commands are listed before the entry, so every entry of this copy finds
    // its commands in the command copy taken after it, while a link thread keeps appending.
    data.frameStream = stream->GetFrameList();
    data.commandStream = stream->GetCommandList();
    // A copy, so recording goes on undisturbed. The list is empty when RecordReports was not
    // called.
    data.reports = Recording().reports;
    return data;
}

std::string GameRecorder::Save(const std::string& name) {
    // Resolved first, so a bad name throws before anything is captured or any folder is created.
    const std::string path = GetReplayPath(name);
    const std::optional<GameReplayData> data = Capture();
    if (!data) throw engine::InvalidOperationException("no match with a frame stream is running");
    const std::string text = ReplayJson::Write(*data);
    std::error_code error;
    // A folder that already exists is not an error here.
    std::filesystem::create_directories(replayFolderPath(), error);
    if (error) throw engine::IOException("cannot create " + replayFolderPath() + ": " + error.message());
    engine::WriteFileAtomically(path, text);
    engine::Debug::Log(engine::Format("Game Rep Saved To: {0} \n{1}", path, text));
    return path;
}

GameReplayData GameRecorder::Load(const std::string& filePath) {
    const std::optional<std::string> text = engine::ReadWholeFile(filePath);
    if (!text) throw engine::IOException("cannot read " + filePath);
    return ReplayJson::Read(*text, filePath);
}

void GameRecorder::Install(const GameReplayData& data) {
    // There is one slot for a pending replay: a second Install before a manager activates replaces
    // the first.
    s_passReplayData = data;
    const Delegate<void()> hook(&GameRecorder::OnGameManagerAwake);
    // Removing before adding leaves a single hook even when Install runs twice before an
    // activation.
    MTLS::GameManager::onGameManagerAwake.Remove(hook);
    MTLS::GameManager::onGameManagerAwake.Add(hook);
    ReplayFrameStream::repFrameList = data.frameStream;
    ReplayFrameStream::repCommandList = data.commandStream;
}

bool GameRecorder::Play(const std::string& filePath) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(filePath, error)) {
        engine::Debug::LogError(engine::Format("Replay Not Found: {0}", filePath));
        return false;
    }
    GameReplayData data;
    // Loading comes before Install, so a file that cannot be read leaves any earlier pending
    // replay and the stream lists as they were.
    try {
        data = Load(filePath);
    } catch (const std::exception& e) {
        engine::Debug::LogError(engine::Format("Replay {0} cannot be played: {1}", filePath, e.what()));
        return false;
    }
    Install(data);
    engine::SceneManager::LoadScene(data.gameData.levelName);
    engine::SceneManager::LoadScene(REPLAY_SCENE, engine::LoadSceneMode::Additive);
    return true;
}

void GameRecorder::OnGameManagerAwake() {
    // Unhooked first: the activation raise walks a snapshot, so this is safe inside it.
    MTLS::GameManager::onGameManagerAwake.Remove(Delegate<void()>(&GameRecorder::OnGameManagerAwake));
    GameManager* manager = GameManager::gm();
    // The replay data is not cleared after the hand-over, so passReplayData() still returns it
    // during the match.
    if (manager == nullptr || !s_passReplayData) return;
    manager->gameData = s_passReplayData->gameData;
    manager->playerInfos = s_passReplayData->playerInfos;
    manager->m_randomSeed = s_passReplayData->randomSeed;
}
