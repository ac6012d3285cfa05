/*
 * Exercises saving a running match to a replay file, reading it back and handing it to a new
 * match. The fixture points FRAY_DATA_DIR at a folder named after the current test, so the file
 * counts and existence checks see that test's replays alone. Both Save and GetReplayPath reject a
 * name that could leave the replay folder, while Play reports an unusable file by returning false
 * and logging an error.
 */
#include "match/game_recorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/logic_time.h"
#include "engine/application.h"
#include "engine/exception.h"
#include "engine/file_io.h"
#include "match/support/battle_run.h"

namespace {

using namespace matchtest;

class GameRecorderTest : public BattleRun {
protected:
    /// A data folder of the test's own: tests run in parallel.
    void SetUp() override {
        // The value is copied into m_saved because a later setenv may invalidate the pointer that
        // getenv returned.
        const char* base = std::getenv("FRAY_DATA_DIR");
        m_saved = base != nullptr ? base : "";
        const std::string own = (m_saved.empty() ? std::string(FRAY_TEST_DATA_DIR) : m_saved) + "/recorder-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Set before the base SetUp, so that whatever reads the variable there already sees the
        // test's own folder.
        setenv("FRAY_DATA_DIR", own.c_str(), 1);
        BattleRun::SetUp();
        // Removes replays left by an earlier run of the same test; the save test expects exactly
        // one file and no replay called "second".
        std::filesystem::remove_all(GameRecorder::replayFolderPath());
    }
    void TearDown() override {
        BattleRun::TearDown();
        if (m_saved.empty()) {
            unsetenv("FRAY_DATA_DIR");
        } else {
            setenv("FRAY_DATA_DIR", m_saved.c_str(), 1);
        }
    }

private:
    // Empty stands for a variable that was unset or held an empty string; TearDown unsets it in
    // both cases.
    std::string m_saved;
};

TEST_F(GameRecorderTest, ReplayNamesArePlainFileNames) {
    // The last two entries pin the length limit: 100 characters pass, 101 do not.
    const std::vector<std::pair<std::string, bool>> names = {
        {"match_01", true},
        {"Ann's game", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"a/b", false},
        {"a\\b", false},
        {"line\nbreak", false},
        {std::string(101, 'a'), false},
        {std::string(100, 'a'), true},
    };
    for (const auto& [name, plain] : names) {
        EXPECT_EQ(GameRecorder::IsPlainReplayName(name), plain) << name;
        if (plain) {
            EXPECT_EQ(GameRecorder::GetReplayPath(name),
                      GameRecorder::replayFolderPath() + "/" + name + ".rep");
        } else {
            EXPECT_THROW(GameRecorder::GetReplayPath(name), engine::ArgumentException) << name;
        }
    }
    EXPECT_EQ(GameRecorder::replayFolderPath(), engine::Application::persistentDataPath() + "/Rep");
}

TEST_F(GameRecorderTest, SaveWritesTheRunningMatchAtomicallyAndLoadReadsItBack) {
    RecordLocal("ScriptedBattle", 90);
    GameManager::gm()->gameData.levelName = "TestLevel01";
    const std::string path = GameRecorder::Save("first");
    EXPECT_TRUE(GameRecorder::CheckReplay("first"));
    EXPECT_FALSE(GameRecorder::CheckReplay("second"));
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Game Rep Saved To: " + path + " \n{\"randomSeed\":424242"));
    const GameReplayData loaded = GameRecorder::Load(path);
    // Writing the loaded data again and comparing the text covers every field the writer emits,
    // with no field-by-field comparison here.
    EXPECT_EQ(ReplayJson::Write(loaded), *engine::ReadWholeFile(path)) << "save, load, save: equal";
    EXPECT_EQ(loaded.frameStream.size(), static_cast<std::size_t>(LogicTime::logicFrame()));
    EXPECT_EQ(loaded.playerInfos.size(), 4u);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(GameRecorder::replayFolderPath())) {
        ++files;
        EXPECT_EQ(entry.path().extension(), ".rep") << "no temporary file is left";
    }
    EXPECT_EQ(files, 1u);
    // The frame has to run at least one more tick, or the second save would not hold a longer
    // frame stream than the first.
    Frame(0.02f);
    GameRecorder::Save("first");  // replaces the file
    EXPECT_GT(GameRecorder::Load(path).frameStream.size(), loaded.frameStream.size());
    EXPECT_THROW(GameRecorder::Save("../outside"), engine::ArgumentException);
}

TEST_F(GameRecorderTest, PlayRefusesMissingAndBadFiles) {
    EXPECT_FALSE(GameRecorder::Play("/nonexistent/x.rep"));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Replay Not Found: /nonexistent/x.rep"));
    std::filesystem::create_directories(GameRecorder::replayFolderPath());
    const std::string bad = GameRecorder::GetReplayPath("bad");
    GameReplayData data;
    data.gameData.levelName = "Level02";
    std::string text = ReplayJson::Write(data);
    // Only the level name in otherwise well-formed text is changed, so the refusal can come from
    // nothing else. The new name is one character longer, which replace allows.
    text.replace(text.find("Level02"), 7, "UIViewer");
    engine::WriteFileAtomically(bad, text);
    EXPECT_FALSE(GameRecorder::Play(bad));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "names 'UIViewer', which is not a battle level"));
    EXPECT_FALSE(GameRecorder::passReplayData());
}

TEST_F(GameRecorderTest, TheNextMatchManagerTakesTheReplaysPlayersAndSeed) {
    GameReplayData data;
    data.randomSeed = 99;
    data.gameData = {"250101_000000", "TestLevel01"};
    PlayerInfo a;
    a.playerName = "A";
    a.team = LogicUnitTeam::Team2;
    // Both entries are copies of one player, so the id 1 expected of the second can only come from
    // its position in the list.
    data.playerInfos = {a, a};
    GameRecorder::Install(data);
    TestGameManager* manager = MakeManager(5);
    EXPECT_EQ(manager->m_randomSeed, 99);
    ASSERT_EQ(manager->playerInfos.size(), 2u);
    EXPECT_EQ(manager->playerInfos[1].id, 1) << "numbered after the hand-over";
    EXPECT_EQ(manager->gameData.gameId, "250101_000000");
    // The first manager is destroyed before the next is made; that one keeps its own seed 5, since
    // installed data serves a single match.
    engine::Object::DestroyImmediate(&manager->node());
    TestGameManager* next = MakeManager(5);
    EXPECT_EQ(next->m_randomSeed, 5) << "the hook unhooked itself";
}

}  // namespace
