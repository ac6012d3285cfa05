// fray validate FILE...: checks authored data files the way loading would, without running them.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "actionplayer/machine_file.h"
#include "app/commands.h"
#include "engine/validate.h"

namespace app {
namespace {

bool HoldsStateMachines(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str().find("\"ActionPlayer.StateMachineData\"") != std::string::npos;
}

int Validate(const std::vector<std::string>& args) {
    if (args.empty()) return Usage("validate needs a file");
    int failed = 0;
    for (const std::string& file : args) {
        const char* path = file.c_str();
        const engine::ValidationReport report = engine::ValidateDataFile(path);
        for (auto& w : report.warnings) std::printf("warning: %s\n", w.c_str());
        for (auto& e : report.errors) std::printf("error: %s\n", e.c_str());
        bool ok = report.ok();
        // State machines get the machine checker too: it reports every fault of the machine data,
        // where loading stops at the first.
        if (ok && HoldsStateMachines(path)) {
            const ActionPlayer::MachineFile machines = ActionPlayer::ValidateMachineFile(path);
            std::fputs(machines.Report(path).c_str(), stdout);
            ok = machines.ok();
        }
        if (ok) std::printf("%s: ok\n", path);
        failed += ok ? 0 : 1;
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace

int ValidateCommand(const std::vector<std::string>& args) {
    return Validate(args);
}

}  // namespace app
