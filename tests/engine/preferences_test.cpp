/*
 * Exercises the PlayerPrefs store against a real file in a private temporary folder, which it
 * finds through FRAY_DATA_DIR. Tests change values in memory, let Save or the end of a frame write
 * prefs.json, then call Reload so that the next read comes from disk. The file is read at the
 * first access after Reload, not by Reload itself, which is why some tests clear the log between
 * the two.
 */
#include "engine/preferences.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/application.h"
#include "engine/node.h"
#include "engine/support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::PlayerPrefs;

class PreferencesTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id and test name keep parallel runs out of each other's files.
        dir_ = fs::temp_directory_path() / ("fray-prefs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        ::setenv("FRAY_DATA_DIR", dir_.c_str(), 1);
        // The variable has to be set before the store reads again, or the values would come from
        // another data folder.
        PlayerPrefs::Reload();
    }
    void TearDown() override {
        // Makes the store forget what it read for this test, so a later test starts from its own
        // file.
        PlayerPrefs::Reload();
        ::unsetenv("FRAY_DATA_DIR");
        fs::remove_all(dir_);
        EngineTest::TearDown();
    }
    void WriteFile(const std::string& text) {
        fs::create_directories(dir_);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the caller reloads.
        std::ofstream(dir_ / "prefs.json") << text;
    }
    fs::path dir_;
};

TEST_F(PreferencesTest, TypedValuesSurviveAReload) {
    PlayerPrefs::SetInt("BGMVol", 7);
    PlayerPrefs::SetFloat("CameraSensitivitySlider", 0.1f);
    PlayerPrefs::SetString("testmatch.clientName", "Ann \"A\" \xC3\xA9");
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("BGMVol"), 7);
    // The comparison is exact: 0.1f must come back from the file as the same float.
    EXPECT_EQ(PlayerPrefs::GetFloat("CameraSensitivitySlider"), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetString("testmatch.clientName"), "Ann \"A\" \xC3\xA9");
    EXPECT_FALSE(fs::exists(dir_ / "prefs.json.tmp"));
}

// A float JSON cannot hold must not make the whole file unreadable at the next start.
TEST_F(PreferencesTest, NonFiniteFloatsSurviveAReload) {
    PlayerPrefs::SetFloat("inf", INFINITY);
    PlayerPrefs::SetFloat("ninf", -INFINITY);
    PlayerPrefs::SetFloat("nan", NAN);
    PlayerPrefs::SetInt("kept", 5);
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    log_.clear();
    EXPECT_EQ(PlayerPrefs::GetFloat("inf"), INFINITY);
    EXPECT_EQ(PlayerPrefs::GetFloat("ninf"), -INFINITY);
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 5);
    EXPECT_TRUE(log_.empty());
}

TEST_F(PreferencesTest, DefaultsForMissingKeysAndOtherTypes) {
    PlayerPrefs::SetInt("n", 3);
    // A value of another type counts as missing: the int 3 is not converted to 3.0. HasKey ignores
    // the type.
    EXPECT_EQ(PlayerPrefs::GetFloat("n", 1.5f), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetString("n", "x"), "x");
    EXPECT_EQ(PlayerPrefs::GetInt("missing", -4), -4);
    EXPECT_TRUE(PlayerPrefs::HasKey("n"));
    PlayerPrefs::DeleteKey("n");
    EXPECT_FALSE(PlayerPrefs::HasKey("n"));
}

TEST_F(PreferencesTest, ChangesAreWrittenAtTheEndOfTheFrame) {
    PlayerPrefs::SetInt("guidemark", 1);
    EXPECT_FALSE(fs::exists(dir_ / "prefs.json"));
    Frames(1);
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("guidemark"), 1);
    PlayerPrefs::DeleteAll();
    Frames(1);
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("guidemark"));
}

TEST_F(PreferencesTest, CorruptFileIsReportedKeptAsideAndReadAsEmpty) {
    // A text cut short, a list as the root, a number in quotes, 2^32 for a 32-bit int, and 1e300,
    // which is valid JSON but beyond a float (about 3.4e38). One bad value makes the whole file
    // count as corrupt.
    const char* corrupt[] = {"{\"format\": 1, \"values\": {\"a\": {\"int\": 1}", "[]",
                             "{\"format\": 1, \"values\": {\"a\": {\"int\": \"1\"}}}",
                             "{\"format\": 1, \"values\": {\"a\": {\"int\": 4294967296}}}",
                             "{\"format\": 1, \"values\": {\"a\": {\"float\": 1e300}}}"};
    for (const char* text : corrupt) {
        WriteFile(text);
        PlayerPrefs::Reload();
        log_.clear();
        EXPECT_FALSE(PlayerPrefs::HasKey("a")) << text;
        ASSERT_EQ(log_.size(), 1u) << text;
        EXPECT_NE(log_[0].find("corrupt"), std::string::npos);
        EXPECT_TRUE(fs::exists(dir_ / "prefs.json.corrupt"));
        PlayerPrefs::SetInt("b", 2);
        PlayerPrefs::Save();
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetInt("b"), 2) << "the store works again after a corrupt file";
    }
}

// FRAY_DATA_DIR is used as it stands, while XDG_DATA_HOME gets "fray" appended. The variable is
// put back at the end because TearDown still reloads the store with it.
TEST_F(PreferencesTest, PersistentDataPathFollowsTheEnvironment) {
    EXPECT_EQ(engine::Application::persistentDataPath(), dir_.string());
    EXPECT_TRUE(fs::is_directory(dir_));
    ::unsetenv("FRAY_DATA_DIR");
    ::setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
    EXPECT_EQ(engine::Application::persistentDataPath(), (dir_ / "xdg" / "fray").string());
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("FRAY_DATA_DIR", dir_.c_str(), 1);
}

}  // namespace
