/*
 * Turns the command's arguments into a BattleOptions by starting from the struct's defaults,
 * overriding them option by option and throwing UsageError at the first bad one, so a caller gets
 * a complete result or none.
 */
#include "app/battle/battle_options.h"

#include <algorithm>

#include "app/command_line.h"
#include "match/replay_data.h"

namespace battle {

BattleOptions ParseBattleOptions(const std::vector<std::string>& args) {
    const app::ParsedArgs parsed = app::ParseArgs(args, {{"--level"},
                                                         {"--seed"},
                                                         {"--players"},
                                                         {"--max-minutes"},
                                                         {"--replay"},
                                                         {"--realtime", false},
                                                         {"--stats", false}});
    if (!parsed.positional.empty())
        throw app::UsageError{"battle takes no argument '" + parsed.positional[0] + "'"};
    BattleOptions options;
    // Only a level given as an option is looked up; the default skips this check.
    if (parsed.Has("--level")) {
        options.level = parsed.options.at("--level");
        const auto& known = KnownBattleLevels();
        if (std::find(known.begin(), known.end(), options.level) == known.end()) {
            std::string names;
            for (const auto& name : known) names += (names.empty() ? "" : ", ") + name;
            throw app::UsageError{"unknown level '" + options.level + "' (levels: " + names + ")"};
        }
    }
    // The upper bound is the largest int32 value, so the narrowing cast keeps any number within
    // the range intact.
    options.seed = static_cast<std::int32_t>(
        app::WholeNumber(parsed, "--seed", options.seed, 0, 2147483647, "a whole number"));
    options.players = static_cast<std::int32_t>(
        app::WholeNumber(parsed, "--players", options.players, 1, 10, "a number of players"));
    options.maxMinutes = app::Number(parsed, "--max-minutes", options.maxMinutes, 0.01, 1440, "minutes");
    if (parsed.Has("--replay")) {
        options.replayPath = parsed.options.at("--replay");
        // An empty path means no replay in BattleOptions, so an explicitly empty name is rejected
        // here; otherwise the battle would run and write nothing.
        if (options.replayPath.empty()) throw app::UsageError{"--replay needs a file name"};
    }
    options.realtime = parsed.Has("--realtime");
    options.stats = parsed.Has("--stats");
    return options;
}

}  // namespace battle
