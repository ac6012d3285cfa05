// `fray battle` as a user meets it, on the real content: the program is run as a child process
// (every battle in a fresh process), its exit code, result table and error line checked.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The code starts at -1, a value that none of the tests accepts as an exit code.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, so a missing output shows up as a failed
// match in the caller.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creating a directory that already exists is no error, so this may be called for every path.
fs::path WorkDir() {
    const fs::path dir = fs::path(FRAY_TEST_DATA_DIR) / "battle_command_test";
    fs::create_directories(dir);
    return dir;
}

/// Runs `fray battle ARGS` (with FRAY_LOG_QUIET) and collects what it printed.
Outcome Battle(const std::string& args, const std::string& env = {}) {
    // Test programs run in parallel: every run has files of its own.
    static int run = 0;
    // The process id separates test programs running at once, and the counter separates the runs
    // within one program.
    const std::string stem = std::to_string(getpid()) + "-" + std::to_string(run++);
    const fs::path out = WorkDir() / ("out-" + stem);
    const fs::path err = WorkDir() / ("err-" + stem);
    // The variables stand before the program name, so the shell sets them for that child alone.
    // ARGS goes in unquoted so that the shell splits it into words; a caller that passes a path
    // must quote it itself. FRAY_BINARY is joined to its neighbours as a string literal.
    const std::string command = "FRAY_LOG_QUIET=1 " + env + " '" FRAY_BINARY "' battle " + args + " > '" +
                                out.string() + "' 2> '" + err.string() + "'";
    // system returns a wait status and not the exit code, so the code has to be unpacked with the
    // macros below.
    const int status = std::system(command.c_str());
    Outcome o;
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = ReadAll(out);
    o.err = ReadAll(err);
    return o;
}

/// The battle-wide counts line: kills, respawns, captures, loads, purchases.
std::map<std::string, int> Counts(const std::string& table) {
    // The map stays empty when the line is missing. Tests that read several counts check for a
    // size of 5 first, since at() throws on an absent key.
    std::map<std::string, int> counts;
    std::smatch m;
    const std::regex line(R"(kills (\d+), respawns (\d+), captures (\d+), loads (\d+), purchases (\d+))");
    if (std::regex_search(table, m, line)) {
        counts["kills"] = std::stoi(m[1]);
        counts["respawns"] = std::stoi(m[2]);
        counts["captures"] = std::stoi(m[3]);
        counts["loads"] = std::stoi(m[4]);
        counts["purchases"] = std::stoi(m[5]);
    }
    return counts;
}

// The frame count is part of the match, so comparing two lines compares the length of the battles
// as well as their state. Without such a line the result is empty, and two empty results would
// compare equal, so a test must rule that out before it compares.
std::string HashLine(const std::string& table) {
    std::smatch m;
    const std::regex line(R"(frames \d+, final state hash [0-9A-F]{16})");
    return std::regex_search(table, m, line) ? m.str() : std::string();
}

/// The table without the line that depends on the machine (the speed).
std::string WithoutSpeed(const std::string& table) {
    // The dot does not match a line break, so the match ends with the speed line itself and the
    // rows after it stay.
    return std::regex_replace(table, std::regex(R"(speed .*\n)"), "");
}

bool CatalogueAuthored() {
    const fs::path assets(FRAY_ASSETS_DIR);
    return fs::exists(assets / "AIData/AIEquipList.asset.json") && fs::exists(assets / "Equip");
}

// Exit code 0 stands for a battle with a winner; one ended by the time cap exits with 1.
TEST(BattleCommand, TenBotsOnLevel02PlayToAWinnerBeforeTheCap) {
    const Outcome o = Battle("--stats");
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_TRUE(std::regex_search(o.out, std::regex(R"(battle Level02, seed 1: Team[12] wins after)")))
        << o.out;
    const auto counts = Counts(o.out);
    ASSERT_EQ(counts.size(), 5u) << o.out;
    EXPECT_GT(counts.at("kills"), 0);
    EXPECT_GT(counts.at("respawns"), 0);
    EXPECT_GT(counts.at("captures"), 0);
    EXPECT_GT(counts.at("loads"), 0);
    EXPECT_GT(counts.at("purchases"), 0);
    // Ten rows of players, a best player, and every hero present used each of its skills.
    const std::regex playerRow(R"(\nBot \d +Team\d +(\w+))");
    // A set, because two players may have the same hero: ten rows can give fewer than ten names.
    std::set<std::string> present;
    int players = 0;
    for (auto it = std::sregex_iterator(o.out.begin(), o.out.end(), playerRow); it != std::sregex_iterator();
         ++it, ++players)
        present.insert((*it)[1]);
    EXPECT_EQ(players, 10);
    EXPECT_NE(o.out.find("best player: Bot "), std::string::npos);
    const std::size_t table = o.out.find("skills used per hero:");
    ASSERT_NE(table, std::string::npos) << o.out;
    // Cut off everything before the skill table, so that the row pattern cannot match lines of the
    // tables above it.
    const std::string skills = o.out.substr(table);
    // The lookahead leaves the closing line break unconsumed. Each row's match begins with a line
    // break, so consuming it here would make the search miss every second row.
    const std::regex heroRow(R"(\n(\w+) +(\d+) +(\d+) +(\d+) +(\d+) +(\d+)(?=\n))");
    static const char* const kSkills[] = {"attack", "skill0", "skill1", "skill2", "ultra"};
    std::set<std::string> listed;
    for (auto it = std::sregex_iterator(skills.begin(), skills.end(), heroRow); it != std::sregex_iterator();
         ++it) {
        listed.insert((*it)[1]);
        // Group 1 is the hero's name, so columns 0 to 4 are groups 2 to 6.
        for (int column = 0; column < 5; ++column)
            EXPECT_GT(std::stoi((*it)[column + 2]), 0) << (*it)[1] << " never used its " << kSkills[column];
    }
    // Equality checks both directions: a hero who played but has no row fails, and so does a row
    // for a hero who did not play.
    EXPECT_EQ(listed, present) << skills;
}

TEST(BattleCommand, BotsBuyEquipmentWithTheirPP) {
    if (!CatalogueAuthored()) GTEST_SKIP() << "the equipment catalogue is not authored yet: bots buy nothing";
    const Outcome o = Battle("--max-minutes 5");
    const auto counts = Counts(o.out);
    ASSERT_EQ(counts.size(), 5u) << o.out << o.err;
    EXPECT_GT(counts.at("purchases"), 0);
    // The four numbers after the hero are skipped; the fifth and sixth must not be zero. A row
    // ending in 3 1 4 2 950 2 matches, one ending in 3 1 4 2 0 0 does not. One such player is
    // enough.
    EXPECT_TRUE(std::regex_search(o.out, std::regex(R"(\nBot \d +Team\d +\w+( +\d+){4} +[1-9]\d* +[1-9])")))
        << "a player with PP spent and items bought:\n"
        << o.out;
}

TEST(BattleCommand, TheSameSeedGivesTheSameBattleAndAnotherSeedAnother) {
    const Outcome first = Battle("--max-minutes 1");
    const Outcome second = Battle("--max-minutes 1");
    const Outcome other = Battle("--max-minutes 1 --seed 7");
    ASSERT_FALSE(HashLine(first.out).empty()) << first.out << first.err;
    // The whole output is compared, tables included, not just the hash.
    EXPECT_EQ(WithoutSpeed(first.out), WithoutSpeed(second.out));
    EXPECT_NE(HashLine(first.out), HashLine(other.out));
    // One game minute is too short for a winner: the cap ends it.
    EXPECT_EQ(first.code, 1) << first.out;
    EXPECT_NE(first.out.find("no winner (time cap) after 01:00"), std::string::npos) << first.out;
}

TEST(BattleCommand, ProgressGoesToALogOncePerGameMinute) {
    // A cap of 2.5 minutes passes two full game minutes, so exactly two lines are due: none at the
    // start and none at 02:30.
    const Outcome o = Battle("--max-minutes 2.5 --seed 2");
    ASSERT_EQ(o.code, 1) << o.out << o.err;
    std::vector<std::string> clocks;
    const std::regex line(R"(fray: battle Level02 (\d\d:\d\d) score \d+\.\d : \d+\.\d kills \d+ : \d+\n)");
    for (std::sregex_iterator it(o.err.begin(), o.err.end(), line), end; it != end; ++it)
        clocks.push_back((*it)[1].str());
    EXPECT_EQ(clocks, (std::vector<std::string>{"01:00", "02:00"})) << o.err;
}

TEST(BattleCommand, RealtimePacesTheSameBattleToTheWallClock) {
    // 1.2 s of game time: paced, it cannot end sooner; unpaced it takes a small part of that.
    const auto start = std::chrono::steady_clock::now();
    const Outcome paced = Battle("--max-minutes 0.02 --realtime");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Outcome unpaced = Battle("--max-minutes 0.02");
    ASSERT_FALSE(HashLine(paced.out).empty()) << paced.out << paced.err;
    // The measured span also holds program start and loading, so only a lower bound can be
    // checked: 0.02 minutes are 1.2 seconds.
    EXPECT_GE(seconds, 1.2);
    EXPECT_EQ(HashLine(paced.out), HashLine(unpaced.out)) << "pacing changes nothing in the battle";
}

TEST(BattleCommand, TheRecordedReplayReplaysToTheSameHash) {
    const fs::path replay = WorkDir() / ("battle-" + std::to_string(getpid()) + ".rep");
    // Process ids are reused, and a file left by an earlier run would satisfy the check that this
    // battle wrote its replay.
    fs::remove(replay);
    const Outcome o = Battle("--max-minutes 0.5 --seed 3 --replay '" + replay.string() + "'");
    ASSERT_EQ(o.code, 1) << o.out << o.err;
    ASSERT_TRUE(fs::exists(replay));
    // The match points into o.out, which must stay alive and unchanged until the last check reads
    // the hash.
    std::smatch hash;
    ASSERT_TRUE(std::regex_search(o.out, hash, std::regex(R"(final state hash ([0-9A-F]{16}))")));
    const fs::path out = WorkDir() / ("replay-" + std::to_string(getpid()) + ".out");
    // Both output streams go to one file, so a failed check prints the replay's errors along with
    // its report.
    const std::string command = "FRAY_LOG_QUIET=1 '" FRAY_BINARY "' replay --verify '" + replay.string() +
                                "' > '" + out.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string text = ReadAll(out);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    // The leading comma and space matter: without them 10 desyncs would match too.
    EXPECT_NE(text.find(", 0 desyncs"), std::string::npos) << text;
    EXPECT_NE(text.find("final state hash " + hash[1].str()), std::string::npos) << text;
}

// No cap is passed, so four players must reach a winner within the default one.
TEST(BattleCommand, ASinglePointBattleOnTestLevel01EndsWithAWinner) {
    const Outcome o = Battle("--level TestLevel01 --players 4");
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_TRUE(std::regex_search(o.out, std::regex(R"(battle TestLevel01, seed 1: Team[12] wins)")))
        << o.out;
    EXPECT_GT(Counts(o.out).at("captures"), 0);
}

struct BadInput {
    const char* name;
    std::string args;
    // A regular expression for the text after the program's prefix, so literal parentheses are
    // escaped and a trailing .* leaves the rest of the line open.
    const char* error;
};

class BattleBadInput : public ::testing::TestWithParam<BadInput> {};

// regex_match must cover the whole error output and the dot does not match a line break, so a
// second line of errors fails the test.
TEST_P(BattleBadInput, IsOneClearLineAndExitCode2) {
    const Outcome o = Battle(GetParam().args);
    EXPECT_EQ(o.code, 2) << o.err;
    EXPECT_TRUE(o.out.empty()) << o.out;
    EXPECT_TRUE(std::regex_match(o.err, std::regex(std::string("fray: ") + GetParam().error + "\n")))
        << o.err;
}

// The counts 0 and 11 lie just outside the accepted range of 1 to 10. The names become part of the
// test names, where GoogleTest does not allow spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, BattleBadInput,
    ::testing::Values(
        BadInput{"UnknownLevel", "--level Level99",
                 R"(unknown level 'Level99' \(levels: Level02, TestLevel01\) \(see fray --help\))"},
        BadInput{"SeedNotANumber", "--seed abc", R"(--seed takes a whole number between 0 and 2147483647.*)"},
        BadInput{"NegativeSeed", "--seed -4", R"(--seed takes a whole number between 0 and 2147483647.*)"},
        BadInput{"NoPlayers", "--players 0", R"(--players takes a number of players between 1 and 10.*)"},
        BadInput{"ElevenPlayers", "--players 11",
                 R"(--players takes a number of players between 1 and 10.*)"},
        BadInput{"ZeroMinutes", "--max-minutes 0", R"(--max-minutes takes minutes between .*)"},
        BadInput{"StrayArgument", "Level02", R"(battle takes no argument 'Level02'.*)"},
        BadInput{"UnknownOption", "--bots 3", R"(unknown option '--bots'.*)"}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

/// A copy of the shipped assets whose Doctor template is cut short.
fs::path AssetsWithCorruptHero() {
    const fs::path copy = WorkDir() / ("corrupt-assets-" + std::to_string(getpid()));
    // Without an overwrite option fs::copy fails on files that already exist, so a leftover copy
    // has to go first.
    fs::remove_all(copy);
    fs::copy(FRAY_ASSETS_DIR, copy, fs::copy_options::recursive);
    const fs::path hero = copy / "Prefabs/Actor/Doctor/Logic/Doctor_Logic.prefab.json";
    const std::string text = ReadAll(hero);
    // The text must have been read before this line, since opening with trunc empties the file.
    // The temporary stream closes at the end of the statement, so the half file is on disk before
    // the program starts.
    std::ofstream(hero, std::ios::trunc) << text.substr(0, text.size() / 2);
    return copy;
}

TEST(BattleCommand, ACorruptHeroFileIsOneClearLineAndExitCode2) {
    const fs::path assets = AssetsWithCorruptHero();
    // The variable points the child at the damaged copy, so the shipped assets stay untouched.
    const Outcome o = Battle("--max-minutes 1", "FRAY_ASSETS_DIR='" + assets.string() + "'");
    EXPECT_EQ(o.code, 2) << o.out << o.err;
    EXPECT_TRUE(std::regex_match(
        o.err, std::regex(R"(fray: hero 'Doctor' does not load: [^\n]*Doctor_Logic[^\n]*\n)")))
        << o.err;
    // The checks above are EXPECTs, which do not leave the test on failure, so the copy is removed
    // either way.
    fs::remove_all(assets);
}

}  // namespace
