// Process-wide facts of the running client: data folders, frame-rate target, quitting.
#pragma once

#include <string>

namespace engine {

class Application {
public:
    /// Folder for files the client keeps between runs: $FRAY_DATA_DIR, else $XDG_DATA_HOME/fray,
    /// else ~/.local/share/fray. Created when missing.
    static std::string persistentDataPath();
    /// The assets folder the resource store reads.
    static std::string dataPath();
    static std::string version();
    /// Frames per second the main loop aims at; -1 means as fast as possible.
    static int targetFrameRate();
    static void set_targetFrameRate(int fps);
    /// Asks the main loop to stop after the current frame.
    static void Quit(int exitCode = 0);
    static bool quitRequested();
    static int exitCode();
    /// Clears a quit request (tests, tools that run several sessions).
    static void ResetQuit();
};

}  // namespace engine
