/*
 * Answers process-wide questions about data folders, version, frame-rate target and quitting. The
 * frame rate and the quit request share one static state without locking. Quit only records the
 * request and its exit code, for a caller to poll through quitRequested.
 */
#include "engine/application.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/exception.h"
#include "engine/resources.h"

#ifndef FRAY_VERSION
#define FRAY_VERSION "0.1.0"
#endif

namespace engine {
namespace {

struct AppState {
    int targetFrameRate = -1;
    bool quit = false;
    int exitCode = 0;
};

AppState& State() {
    static AppState state;
    return state;
}

// Turns an unset variable into an empty string, so callers treat both alike.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

std::string Application::persistentDataPath() {
    std::filesystem::path dir;
    // FRAY_DATA_DIR is used exactly as given, without an added "fray" folder. A relative
    // XDG_DATA_HOME such as "data" is skipped in favour of HOME.
    if (std::string data = Env("FRAY_DATA_DIR"); !data.empty())
        dir = data;
    else if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
        dir = std::filesystem::path(xdg) / "fray";
    else if (std::string home = Env("HOME"); !home.empty())
        dir = std::filesystem::path(home) / ".local" / "share" / "fray";
    else
        throw IOException("no persistent data folder: set FRAY_DATA_DIR or HOME");
    std::error_code ec;
    // An existing folder is no error; with `ec`, file system failures surface below as
    // IOException.
    std::filesystem::create_directories(dir, ec);
    if (ec)
        throw IOException("cannot create the persistent data folder " + dir.string() + ": " + ec.message());
    return dir.string();
}

std::string Application::dataPath() {
    return Resources::root().string();
}
std::string Application::version() {
    return FRAY_VERSION;
}
int Application::targetFrameRate() {
    return State().targetFrameRate;
}
void Application::set_targetFrameRate(int fps) {
    // 0 and negative rates all become -1.
    State().targetFrameRate = fps <= 0 ? -1 : fps;
}
void Application::Quit(int exitCode) {
    State().quit = true;
    State().exitCode = exitCode;
}
bool Application::quitRequested() {
    return State().quit;
}
int Application::exitCode() {
    return State().exitCode;
}
void Application::ResetQuit() {
    State().quit = false;
    State().exitCode = 0;
}

}  // namespace engine
