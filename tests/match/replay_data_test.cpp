/*
 * Checks the text form of a replay: ReplayJson::Write turns a GameReplayData into JSON and
 * ReplayJson::Read turns it back, refusing bad values with an engine::DataError that names their
 * place. Most tests start from the record built by Sample and change either the record before
 * writing or the text before reading.
 */
#include "match/replay_data.h"

#include <gtest/gtest.h>

#include "engine/data_error.h"

namespace {

// Fills the record with values that are easy to lose: a negative seed, a name with quotes and the
// line mark in it, a second player without an equipment list, and reports both with and without a
// state dump.
GameReplayData Sample() {
    GameReplayData d;
    d.randomSeed = -77;
    d.gameData = {"261226_193000", "TestLevel01"};
    PlayerInfo p;
    p.id = 0;
    p.playerName = "Ann \"quoted\" {\"frame";
    p.playerData.actorId = 3;
    p.playerData.talent4ID = 9;
    p.playerData.equipmentsFilled = true;
    p.playerData.equipmentsAvailable = std::vector<std::int32_t>(100, 7);
    p.team = LogicUnitTeam::Team1;
    p.aiEnabled = true;
    p.actorName = "Avril";
    d.playerInfos.push_back(p);
    PlayerInfo q;
    q.id = 1;
    q.team = LogicUnitTeam::Team2;
    d.playerInfos.push_back(q);
    // Neither 0.1 nor a third has an exact binary form, so a decimal written with too few digits
    // would read back with different bits.
    InputCommand c = InputCommand::Move(InputCommand::CommandType::Drag, {0.1f, -1.0f / 3.0f}, 2);
    c.frame = 5;
    d.commandStream.push_back({1, c});
    // Each entry is frame, start index and count: frame 0 has no commands, frame 1 takes the
    // single command at index 0.
    d.frameStream = {{0, 0, 0}, {1, 0, 1}};
    d.reports.push_back({0, 0x0123456789ABCDEFull, StateDump{{513, "Hero0", "position", "(1, 0, 2)"}}});
    d.reports.push_back({30, 42, std::nullopt});
    return d;
}

TEST(ReplayJsonTest, SaveLoadSaveIsEqualAndFloatsKeepTheirBits) {
    const GameReplayData d = Sample();
    const std::string text = ReplayJson::Write(d);
    const GameReplayData back = ReplayJson::Read(text, "a.rep");
    // Equal texts alone would miss a member dropped by the writer, since it would be absent from
    // both; the checks below therefore compare fields with the original record.
    EXPECT_EQ(ReplayJson::Write(back), text);
    ASSERT_EQ(back.commandStream.size(), 1u);
    EXPECT_EQ(back.commandStream[0].data, d.commandStream[0].data) << "x and y read back bit for bit";
    EXPECT_EQ(back.playerInfos[0].playerName, d.playerInfos[0].playerName);
    EXPECT_FALSE(back.playerInfos[1].playerData.equipmentsAvailable) << "null stays absent";
    EXPECT_EQ(back.reports, d.reports);
}

TEST(ReplayJsonTest, EveryFrameEntryAndCommandDataStartsALine) {
    GameReplayData d = Sample();
    // Without reports, the marks counted below can come only from the frame entries and the
    // command data.
    d.reports.clear();
    const std::string text = ReplayJson::Write(d);
    std::size_t marks = 0;
    for (std::size_t at = text.find("{\"frame"); at != std::string::npos;
         at = text.find("{\"frame", at + 1)) {
        ++marks;
        // Guards the look at the character before the mark.
        ASSERT_GT(at, 0u);
        EXPECT_EQ(text[at - 1], '\n');
    }
    EXPECT_EQ(marks, 3u) << "two frame entries and one command's data";
    EXPECT_NE(text.find("\"playerName\":\"Ann \\\"quoted\\\" {\\\"frame\""), std::string::npos)
        << "a name holding the mark is escaped, so no line feed lands inside a string";
    EXPECT_EQ(text.find("{\"randomSeed\":-77,\"gameData\":{\"gameId\""), 0u) << "members in record order";
}

TEST(ReplayJsonTest, AnEmptyCommandListIsAnEmptyArray) {
    GameReplayData d;
    d.gameData.levelName = "Level02";
    const std::string text = ReplayJson::Write(d);
    EXPECT_NE(text.find("\"commandStream\":[]"), std::string::npos);
    EXPECT_EQ(text.find("reports"), std::string::npos) << "no reports member without reports";
}

// In the written sample, from is replaced by to; why is the JSON path the error has to name.
struct BadCase {
    const char* name;
    std::string from;
    std::string to;
    const char* why;
};

TEST(ReplayJsonTest, ABadFileIsRefusedWithItsPlace) {
    const std::string good = ReplayJson::Write(Sample());
    // Each change breaks one rule: a count of 2 from index 0 passes the single command, and
    // 4294967296 is 2 to the power 32. In the float case an extra member takes over the old
    // number, so the text stays valid JSON and only the range can be at fault.
    const std::vector<BadCase> cases = {
        {"unknown level", "\"TestLevel01\"", "\"../../etc/passwd\"", "/gameData/levelName"},
        {"entry beyond the commands", "\"startIndex\":0,\"count\":1", "\"startIndex\":0,\"count\":2",
         "/frameStream/1"},
        {"negative count", "\"startIndex\":0,\"count\":1", "\"startIndex\":0,\"count\":-1", "/frameStream/1"},
        {"seed beyond 32 bits", "\"randomSeed\":-77", "\"randomSeed\":4294967296", "/randomSeed"},
        {"team outside the enumeration", "\"team\":2,", "\"team\":7,", "/playerInfos/1/team"},
        {"float beyond the range", "\"x\":", "\"x\":1e300,\"_\":", "/x"},
        {"bad hash", "\"0123456789ABCDEF\"", "\"01234\"", "/reports/0/stateHash"},
        {"not JSON", "{\"randomSeed\"", "{randomSeed", ""},
    };
    for (const BadCase& c : cases) {
        std::string text = good;
        const std::size_t at = text.find(c.from);
        // If the written form changes, a case would otherwise replace nothing and test the good
        // text.
        ASSERT_NE(at, std::string::npos) << c.name;
        text.replace(at, c.from.size(), c.to);
        try {
            ReplayJson::Read(text, "bad.rep");
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const engine::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(ReplayJsonTest, TheKnownLevelsAreTheBattleLevels) {
    EXPECT_TRUE(IsKnownBattleLevel("Level02"));
    EXPECT_TRUE(IsKnownBattleLevel("TestLevel01"));
    // A scene name that is not a battle level is refused just like an unknown one.
    EXPECT_FALSE(IsKnownBattleLevel("LoginMatchScene"));
    EXPECT_FALSE(IsKnownBattleLevel(""));
}

}  // namespace
