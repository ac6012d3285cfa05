// The fray command: the client and its headless tools.
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void PrintHelp() {
    std::printf(
        "fray %s: client of a team-based online action shooter\n"
        "\n"
        "usage:\n"
        "  fray --help             this text\n"
        "  fray --version          the version\n",
        FRAY_VERSION);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintHelp();
        return argc < 2 ? 2 : 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("fray %s\n", FRAY_VERSION);
        return 0;
    }
    std::fprintf(stderr, "fray: unknown command '%s' (see fray --help)\n", argv[1]);
    return 2;
}
