// fray run SCENE: loads a scene by name and runs it headless on the manual clock.
#include <cstdio>
#include <exception>

#include "app/command_line.h"
#include "app/commands.h"
#include "app/demo_spinner.h"
#include "app/progress.h"
#include "engine/application.h"
#include "engine/format.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/player_loop.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace app {
namespace {

// Upper bound for --frames, also quoted in the help text.
constexpr long long kMaxFrames = 1000000000;

// Adds the node and its whole subtree to the two counters without resetting them, so one pair can
// be carried across several roots. Recursion goes as deep as the tree.
void CountTree(const engine::Node& node, int& nodes, int& components) {
    ++nodes;
    components += static_cast<int>(node.components().size());
    for (auto& child : node.children()) CountTree(*child, nodes, components);
}

}  // namespace

// Reads the whole command line before touching the engine, so a usage error leaves no engine state
// behind. After that it loads, runs frames, prints the summary and unloads, in that order.
int RunCommand(const std::vector<std::string>& args) {
    long long frames = 0;
    double fps = 0;
    std::string scene;
    try {
        const ParsedArgs parsed = ParseArgs(args, {{"--frames"}, {"--fps"}});
        if (parsed.positional.empty()) return Usage("run needs a scene name");
        if (parsed.positional.size() > 1)
            return Usage("run takes one scene name, not '" + parsed.positional[1] + "'");
        scene = parsed.positional[0];
        // 0 is allowed: the scene is loaded and counted without running a frame.
        frames = WholeNumber(parsed, "--frames", 300, 0, kMaxFrames, "a whole number of frames");
        // The lower bound of 1 also keeps the division for delta away from zero.
        fps = Number(parsed, "--fps", 60, 1, 1000, "a rate");
    } catch (const UsageError& e) {
        return Usage(e.message);
    }

    engine::Time::UseManualClock(true);
    try {
        engine::SceneManager::LoadScene(scene);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fray: cannot load scene '%s': %s\n", scene.c_str(), e.what());
        return 1;
    }
    // Installed only after loading, so a signal during the load keeps its earlier handling and can
    // still end a load that hangs.
    CatchInterrupts();
    Progress progress("run " + scene + ": frame", frames);
    const float delta = static_cast<float>(1.0 / fps);
    long long ran = 0;
    // The stop conditions are tested between frames, so a frame under way is completed and
    // counted. 300 frames at 60 fps make 5 seconds of game time, however long they take.
    for (; ran < frames && !engine::Application::quitRequested() && !Interrupted(); ++ran) {
        engine::PlayerLoop::RunFrame(delta);
        // ran is incremented only after the body, so the frame just finished is ran + 1.
        progress.Update(ran + 1);
    }

    int nodes = 0, components = 0;
    // The counts are taken after the run and include nodes that were added during it.
    for (engine::Node* root : engine::AllSceneRoots()) CountTree(*root, nodes, components);
    std::printf("%s%s\n",
                engine::Format("scene {0}: {1} frames at {2:0.#} fps, {3:0.00} s of game time, {4} nodes, "
                               "{5} components",
                               scene, ran, fps, engine::Time::time(), nodes, components)
                    .c_str(),
                Interrupted() ? " (interrupted)" : "");
    // The spinners are read here because the reset below unloads the scene they belong to.
    for (auto* spinner : engine::Object::FindObjectsOfType<DemoSpinner>(true))
        std::printf("%s\n",
                    engine::Format("  {0}: turned {1:0.0} degrees", spinner->node().name(), spinner->turned())
                        .c_str());
    std::fflush(stdout);
    // Preferences changed in the last frame were written at its end; unloading runs destroy hooks.
    engine::PlayerLoop::Reset();
    // An interrupt takes precedence over an exit code set by the application.
    if (Interrupted()) return 130;
    return engine::Application::exitCode();
}

}  // namespace app
