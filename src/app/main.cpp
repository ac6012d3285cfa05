// The fray command: the client and its headless tools.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/commands.h"

namespace {

// The caller picks the stream: stdout when help was asked for, stderr when it stands in for an
// error. The text is a printf format, so a literal percent sign in it must be doubled. The limits
// and defaults it quotes for run are set in RunCommand and have to be changed together with it.
void PrintHelp(std::FILE* out) {
    std::fprintf(
        out,
        "fray %s: client of a team-based online action shooter\n"
        "\n"
        "usage:\n"
        "  fray --help                            this text\n"
        "  fray --version                         the version\n"
        "  fray run SCENE [--frames N] [--fps F]  load a scene by name and run it headless for N frames\n"
        "                                         (default 300, at most 1000000000) of 1/F seconds each\n"
        "                                         (default 60, 1 to 1000); Ctrl-C stops it with its summary\n"
        "  fray validate FILE...                  check scene, template and data files (state machines\n"
        "                                         included) without running them\n"
        "  fray replay [--verify] FILE            re-simulate a replay headless, comparing its reports with\n"
        "                                         the file's; --verify exits 1 at the first desync;\n"
        "                                         --save-reports OUT writes it again with this run's "
        "reports\n"
        "  fray battle [--level L] [--seed N] [--players P] [--max-minutes M] [--replay FILE]\n"
        "              [--realtime] [--stats]\n"
        "                                         the headless bot battle: level Level02 (default) or\n"
        "                                         TestLevel01, seed 0 to 2147483647 (default 1), 1 to 10\n"
        "                                         players (default 10), a cap of M minutes of game time\n"
        "                                         (default 30); --replay writes the command stream,\n"
        "                                         --realtime paces it, --stats counts skills per hero;\n"
        "                                         exits 0 with a winner, 1 at the cap without one\n"
        "\n"
        "Options may stand before or after the other arguments.\n"
        "\n"
        "environment:\n"
        "  FRAY_ASSETS_DIR   the assets folder (default: the source tree's assets/)\n"
        "  FRAY_DATA_DIR     the persistent data folder (default: $XDG_DATA_HOME/fray)\n"
        "  FRAY_LOG_QUIET=1  no log lines on stderr\n",
        FRAY_VERSION);
}

}  // namespace

namespace app {

// Returns the exit code as well as printing, so a command can end with "return Usage(...)". The
// message goes through %s, so percent signs in user input are printed as they are.
int Usage(const std::string& message) {
    std::fprintf(stderr, "fray: %s (see fray --help)\n", message.c_str());
    return 2;
}

}  // namespace app

// Handles help and version itself and otherwise picks a command by exact name; the command's
// return value becomes the exit code.
int main(int argc, char** argv) {
    // This check must come first, because everything below reads argv[1].
    if (argc < 2) {
        PrintHelp(stderr);
        return 2;
    }
    // Only the first argument is compared, so "fray run --help" goes on to RunCommand, whose
    // option list does not know it.
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintHelp(stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("fray %s\n", FRAY_VERSION);
        return 0;
    }
    // Skips the program and command names. With argc of 2 both pointers are equal and the list is
    // empty, which each command has to handle.
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (std::strcmp(argv[1], "run") == 0) return app::RunCommand(args);
    if (std::strcmp(argv[1], "validate") == 0) return app::ValidateCommand(args);
    if (std::strcmp(argv[1], "replay") == 0) return app::ReplayCommand(args);
    if (std::strcmp(argv[1], "battle") == 0) return app::BattleCommand(args);
    // Reached only when no name matched; the exit code is then 2, as for a bad option.
    return app::Usage(std::string("unknown command '") + argv[1] + "'");
}
