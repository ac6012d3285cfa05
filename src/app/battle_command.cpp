// fray battle: the headless ten-bot battle on a level with its local stream, run until the mode
// names a winner or the game-time cap; progress on stderr, the result table on stdout.
// Exit codes: 0 a winner, 1 the cap ended it without one (or the work failed), 2 bad input,
// 130 interrupted.
#include <unistd.h>

#include <cstdio>
#include <exception>

#include "app/battle/battle_options.h"
#include "app/battle/battle_report.h"
#include "app/battle/battle_runner.h"
#include "app/command_line.h"
#include "app/commands.h"
#include "app/progress.h"

namespace app {

int BattleCommand(const std::vector<std::string>& args) {
    battle::BattleOptions options;
    try {
        options = battle::ParseBattleOptions(args);
    } catch (const UsageError& e) {
        return Usage(e.message);
    }
    battle::BattleRunner runner(options);
    try {
        runner.Load();
    } catch (const battle::BattleSetupError& e) {
        std::fprintf(stderr, "fray: %s\n", e.what());
        return 2;
    }
    CatchInterrupts();
    // On a terminal a line at most once a second; otherwise (a log, a pipe) one per game minute.
    const bool terminal = isatty(STDERR_FILENO) != 0;
    Progress progress("battle " + options.level, 0);
    double nextMinute = 60.0;
    while (runner.Step()) {
        if (Interrupted()) runner.Interrupt();
        const battle::LiveFigures live = runner.Live();
        if (terminal) {
            progress.Update(static_cast<std::int64_t>(live.gameSeconds), battle::ProgressLine(live));
        } else if (live.gameSeconds >= nextMinute) {
            nextMinute += 60.0;
            std::fprintf(stderr, "fray: battle %s %s\n", options.level.c_str(),
                         battle::ProgressLine(live).c_str());
        }
    }
    battle::BattleResult result;
    try {
        result = runner.Finish();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fray: cannot write the replay '%s': %s\n", options.replayPath.c_str(),
                     e.what());
        return 1;
    }
    std::fputs(battle::ResultTable(result).c_str(), stdout);
    if (options.stats) std::fputs(("\n" + battle::SkillTable(result)).c_str(), stdout);
    if (!options.replayPath.empty()) std::printf("replay written to %s\n", options.replayPath.c_str());
    std::fflush(stdout);
    if (result.interrupted) return 130;
    return result.winner != LogicUnitTeam::Neutral ? 0 : 1;
}

}  // namespace app
