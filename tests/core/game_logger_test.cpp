/*
 * Tests which log calls are written and how their text is formed. The fixture writes a JSON
 * setting into a temporary resource root, and the logger takes its severity level and blocked tags
 * from that asset. Setting, loaded asset and tag set are each cached in static state, so every
 * change of the file must be followed by dropping all three. The tests then compare the captured
 * entries, including the errors reported when the asset is absent or malformed.
 */
#include "core/game_logger.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "engine/exception.h"
#include "engine/resources.h"

namespace {

using Level = GameLoggerSetting::SeverityLevel;

class GameLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The root comes first because WriteSetting ends by reading the blocked tags, which are
        // found in the asset under this root.
        engine::Resources::SetRoot(assets.path());
        // "Muted" is listed twice to show that a repeated tag does no harm: one EnableLog call is
        // enough to lift it.
        WriteSetting(
            R"({"$type": "GameLoggerSetting", "severityLevel": "All", "blockedTags": ["Muted", "Muted"]})");
    }
    void TearDown() override {
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot({});
        GameLoggerSetting::ResetInstance();
        GameLogger::ResetBlockedTags();
    }
    void WriteSetting(const std::string& json) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything reads it again.
        std::ofstream(assets.File("logger_setting.asset.json")) << json;
        engine::Resources::UnloadAll();
        GameLoggerSetting::ResetInstance();
        // Comes last because it rereads the tags through the setting; done any earlier it would
        // pick up the old asset.
        GameLogger::ResetBlockedTags();
    }

    testsupport::TempDir assets;
    testsupport::LogCapture log;
};

struct LevelCase {
    Level level;
    bool info, warning;
};

TEST_F(GameLoggerTest, LevelDecidesWhatIsWrittenAndErrorsAlwaysPass) {
    // The levels are not a plain threshold: Warning hides infos, IgnoreWarning hides only
    // warnings, and Error hides both. No level hides errors.
    const std::vector<LevelCase> cases = {
        {Level::All, true, true},
        {Level::Warning, false, true},
        {Level::IgnoreWarning, true, false},
        {Level::Error, false, false},
    };
    for (const auto& c : cases) {
        GameLoggerSetting::instance()->severityLevel = c.level;  // read on every call
        log.Clear();
        GameLogger::LogTag("UI", "i{0}", 1);
        GameLogger::LogTagWarning("UI", "w{0}", 2);
        GameLogger::LogTagError("UI", "e{0}", 3);
        EXPECT_EQ(log.Infos(), c.info ? std::vector<std::string>{"[UI]i1"} : std::vector<std::string>{})
            << int(c.level);
        EXPECT_EQ(log.Warnings(), c.warning ? std::vector<std::string>{"[UI]w2"} : std::vector<std::string>{})
            << int(c.level);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"[UI]e3"}) << int(c.level);
    }
}

TEST_F(GameLoggerTest, PrefixOnlyForNonEmptyTags) {
    GameLogger::LogError("x {0}", 5);
    GameLogger::LogTag(GameLogTags::Default, "plain");
    // A tag of two blanks is not empty, so it still gets its brackets, while the Default tag above
    // yields no prefix.
    GameLogger::LogTag("  ", "blank {0} {1}", "tag", 1.5f);
    GameLogger::Log("untagged {0}", true);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"x 5"});
    // Arguments are formatted in the .NET manner: true becomes "True" and 1.5f becomes "1.5".
    EXPECT_EQ(log.Infos(), (std::vector<std::string>{"plain", "[  ]blank tag 1.5", "untagged True"}));
}

TEST_F(GameLoggerTest, BlockedTagsMuteAllButErrors) {
    EXPECT_FALSE(GameLogger::isLogEnabled("Muted"));
    GameLogger::LogTag("Muted", "a");
    GameLogger::LogTagWarning("Muted", "b");
    GameLogger::LogTagError("Muted", "c");
    EXPECT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"[Muted]c"});

    GameLogger::DisableLog("UI");
    GameLogger::LogTag("UI", "hidden");
    GameLogger::EnableLog("UI");
    // "Muted" comes from the asset, not from DisableLog, and is lifted all the same.
    GameLogger::EnableLog("Muted");  // the run-time set wins over the asset's list
    GameLogger::LogTag("UI", "shown");
    GameLogger::LogTag("Muted", "back");
    EXPECT_EQ(log.Infos(), (std::vector<std::string>{"[UI]shown", "[Muted]back"}));
}

TEST_F(GameLoggerTest, MissingAssetReportsOnceAndActsAsAll) {
    std::remove(assets.File("logger_setting.asset.json").c_str());
    // Deleting the file is not enough: the loaded asset and the setting instance would go on
    // answering from memory.
    engine::Resources::UnloadAll();
    GameLoggerSetting::ResetInstance();
    EXPECT_EQ(GameLoggerSetting::instance(), nullptr);
    EXPECT_EQ(GameLogger::severityLevel(), 0u);
    GameLogger::LogTag("UI", "still");
    GameLogger::LogTagWarning("UI", "written");
    // Several reads have failed by now, through instance(), severityLevel() and the log calls, but
    // the error is written only for the first.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Shit"});
    EXPECT_EQ(log.Infos(), std::vector<std::string>{"[UI]still"});
    // The next read tries again and finds the asset once it is there.
    WriteSetting(R"({"$type": "GameLoggerSetting", "severityLevel": "Error"})");
    EXPECT_EQ(GameLogger::severityLevel(), 3u);
}

TEST_F(GameLoggerTest, MalformedAssetIsReportedWithItsField) {
    WriteSetting(R"({"$type": "GameLoggerSetting", "severityLevel": "Loud"})");
    EXPECT_EQ(GameLoggerSetting::instance(), nullptr);
    // The second read is there to show that a failed load is not reported again.
    EXPECT_EQ(GameLoggerSetting::instance(), nullptr);
    ASSERT_EQ(log.Errors().size(), 2u);  // the reason and the missing-asset error, once
    EXPECT_NE(log.Errors()[0].find("severityLevel"), std::string::npos);
    EXPECT_EQ(log.Errors()[1], "Shit");
}

struct BadSettingCase {
    const char* name;
    const char* json;
};

TEST_F(GameLoggerTest, BadSettingAssetIsReportedOnceAndTheLoggerGoesOnWithDefaults) {
    // 1e999 is well-formed JSON but too large for a double, so those two cases fail on conversion
    // while the last fails on syntax.
    const BadSettingCase cases[] = {
        {"level out of range", R"({"$type": "GameLoggerSetting", "severityLevel": 1e999})"},
        {"tag out of range", R"({"$type": "GameLoggerSetting", "blockedTags": [1e999]})"},
        {"unknown level", R"({"$type": "GameLoggerSetting", "severityLevel": "Loud"})"},
        {"not JSON", R"({"$type": "GameLoggerSetting", )"},
    };
    for (const BadSettingCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        EXPECT_NO_THROW(WriteSetting(c.json));  // reads the blocked tags anew
        EXPECT_NO_THROW(GameLogger::Log("info {0}", 1));
        EXPECT_NO_THROW(GameLogger::LogTagWarning("UI", "warn"));
        GameLogger::LogTag("UI", "again");
        EXPECT_EQ(log.Infos(), (std::vector<std::string>{"info 1", "[UI]again"}));
        EXPECT_EQ(log.Warnings(), std::vector<std::string>{"[UI]warn"});
        ASSERT_EQ(log.Errors().size(), 2u) << "the reason and the missing-asset error, once";
        EXPECT_EQ(log.Errors()[1], "Shit");
        // Without a usable setting the level is 0, which lets infos and warnings through as All
        // does.
        EXPECT_EQ(GameLogger::severityLevel(), 0u);
    }
}

TEST_F(GameLoggerTest, FormatFailuresReachTheCaller) {
    // The index 1 has no argument, as only one is passed. The next call fails for another reason,
    // a brace that is not closed.
    EXPECT_THROW(GameLogger::LogTagError("UI", "{1}", 0), engine::FormatException);
    EXPECT_THROW(GameLogger::LogTag("UI", "{0", 0), engine::FormatException);
    GameLogger::LogTag("UI", "{{0}} {0}", 7);
    // Doubled braces stand for literal ones, so "{{0}}" prints as {0} and only the second
    // placeholder takes the 7. There is a single entry because the failed LogTag wrote nothing.
    EXPECT_EQ(log.Infos(), std::vector<std::string>{"[UI]{0} 7"});
}

}  // namespace
