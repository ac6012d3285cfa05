// The fray command: the client and its headless tools.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "actionplayer/machine_file.h"
#include "app/demo_spinner.h"
#include "engine/application.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/player_loop.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/validate.h"

namespace {

void PrintHelp() {
    std::printf(
        "fray %s: client of a team-based online action shooter\n"
        "\n"
        "usage:\n"
        "  fray --help                            this text\n"
        "  fray --version                         the version\n"
        "  fray run SCENE [--frames N] [--fps F]  load a scene by name and run it headless for N frames\n"
        "                                         (default 300) of 1/F seconds each (default 60)\n"
        "  fray validate FILE...                  check scene, template and data files (state machines\n"
        "                                         included) without running them\n"
        "\n"
        "environment:\n"
        "  FRAY_ASSETS_DIR   the assets folder (default: the source tree's assets/)\n"
        "  FRAY_DATA_DIR     the persistent data folder (default: $XDG_DATA_HOME/fray)\n"
        "  FRAY_LOG_QUIET=1  no log lines on stderr\n",
        FRAY_VERSION);
}

bool ParseNumber(const char* text, double min, double max, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(v >= min && v <= max)) return false;
    out = v;
    return true;
}

int Usage(const std::string& message) {
    std::fprintf(stderr, "fray: %s (see fray --help)\n", message.c_str());
    return 2;
}

void CountTree(const engine::Node& node, int& nodes, int& components) {
    ++nodes;
    components += static_cast<int>(node.components().size());
    for (auto& child : node.children()) CountTree(*child, nodes, components);
}

int Run(int argc, char** argv) {
    if (argc < 3) return Usage("run needs a scene name");
    const std::string scene = argv[2];
    double frames = 300, fps = 60;
    for (int i = 3; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if ((arg == "--frames" || arg == "--fps") && i + 1 == argc)
            return Usage(std::string(arg) + " needs a value");
        if (arg == "--frames") {
            if (!ParseNumber(argv[++i], 0, 1e9, frames) || frames != static_cast<long long>(frames))
                return Usage("--frames takes a whole number of frames");
        } else if (arg == "--fps") {
            if (!ParseNumber(argv[++i], 1, 1000, fps)) return Usage("--fps takes a rate between 1 and 1000");
        } else {
            return Usage("unknown option '" + std::string(arg) + "'");
        }
    }
    engine::Time::UseManualClock(true);
    try {
        engine::SceneManager::LoadScene(scene);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fray: cannot load scene '%s': %s\n", scene.c_str(), e.what());
        return 1;
    }
    const float delta = static_cast<float>(1.0 / fps);
    long long ran = 0;
    // Later main jobs (login flow, battles, replays) hook in here as scenes and components.
    for (; ran < static_cast<long long>(frames) && !engine::Application::quitRequested(); ++ran)
        engine::PlayerLoop::RunFrame(delta);

    int nodes = 0, components = 0;
    for (engine::Node* root : engine::AllSceneRoots()) CountTree(*root, nodes, components);
    std::printf("%s\n",
                engine::Format("scene {0}: {1} frames at {2:0.#} fps, {3:0.00} s of game time, {4} nodes, "
                               "{5} components",
                               scene, ran, fps, engine::Time::time(), nodes, components)
                    .c_str());
    for (auto* spinner : engine::Object::FindObjectsOfType<app::DemoSpinner>(true))
        std::printf("%s\n",
                    engine::Format("  {0}: turned {1:0.0} degrees", spinner->node().name(), spinner->turned())
                        .c_str());
    // Preferences changed in the last frame were written at its end; unloading runs destroy hooks.
    engine::PlayerLoop::Reset();
    return engine::Application::exitCode();
}

bool HoldsStateMachines(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str().find("\"ActionPlayer.StateMachineData\"") != std::string::npos;
}

int Validate(int argc, char** argv) {
    if (argc < 3) return Usage("validate needs a file");
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        const engine::ValidationReport report = engine::ValidateDataFile(argv[i]);
        for (auto& w : report.warnings) std::printf("warning: %s\n", w.c_str());
        for (auto& e : report.errors) std::printf("error: %s\n", e.c_str());
        bool ok = report.ok();
        // State machines get the machine checker too: it reports every fault of the machine data,
        // where loading stops at the first.
        if (ok && HoldsStateMachines(argv[i])) {
            const ActionPlayer::MachineFile machines = ActionPlayer::ValidateMachineFile(argv[i]);
            std::fputs(machines.Report(argv[i]).c_str(), stdout);
            ok = machines.ok();
        }
        if (ok) std::printf("%s: ok\n", argv[i]);
        failed += ok ? 0 : 1;
    }
    return failed == 0 ? 0 : 1;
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
    if (std::strcmp(argv[1], "run") == 0) return Run(argc, argv);
    if (std::strcmp(argv[1], "validate") == 0) return Validate(argc, argv);
    return Usage(std::string("unknown command '") + argv[1] + "'");
}
