// fray_devpeer: runs the development peer (and the race and lockstep servers a script names) until
// interrupted or for --seconds N.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "script.h"

namespace {
// The handler does nothing but set this flag, because a signal handler may do very little beyond
// writing a volatile sig_atomic_t. The loop in main reads it on each pass.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}
}  // namespace

int main(int argc, char** argv) {
    std::string scriptPath;
    double seconds = -1.0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            const std::string value = argv[++i];
            std::size_t used = 0;
            try {
                // stod stops at the first character it can't use, so the consumed count is kept.
                // For "5s" it returns 5 with used = 1 against a size of 2, and the check below
                // refuses it.
                seconds = std::stod(value, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // Written as a negated >= so that "nan", which stod accepts, is refused along with
            // negative numbers.
            if (used == 0 || used != value.size() || !(seconds >= 0)) {
                std::fprintf(stderr, "fray_devpeer: --seconds takes a number of seconds, not '%s'\n",
                             value.c_str());
                return 2;
            }
        } else if (scriptPath.empty() && a.rfind("--", 0) != 0) {
            scriptPath = a;
        } else {
            std::fprintf(stderr, "usage: fray_devpeer SCRIPT [--seconds N]\n");
            return 2;
        }
    }
    if (scriptPath.empty()) {
        std::fprintf(stderr, "usage: fray_devpeer SCRIPT [--seconds N]\n");
        return 2;
    }
    std::ifstream file(scriptPath);
    if (!file) {
        std::fprintf(stderr, "fray_devpeer: cannot read %s\n", scriptPath.c_str());
        return 1;
    }
    std::stringstream text;
    text << file.rdbuf();
    registerLog([](const char* t) { std::fprintf(stderr, "cdll: %s\n", t); });
    fray::devpeer::DevPeer peer;
    // Owns the servers the script starts, each polling on its own thread, so it has to live until
    // main returns. The loop below drives only the peer.
    fray::devpeer::ScriptServers servers;
    std::string error;
    if (!fray::devpeer::ApplyScript(
            peer, text.str(), error,
            [](const std::string& line) {
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            },
            &servers)) {
        std::fprintf(stderr, "fray_devpeer: %s\n", error.c_str());
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    const auto start = std::chrono::steady_clock::now();
    while (!g_stop) {
        peer.Poll();
        // Without the option seconds stays -1 and the time limit is skipped. With 0 the loop polls
        // once and leaves.
        if (seconds >= 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}
