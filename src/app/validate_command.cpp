// fray validate FILE...: checks authored data files the way loading reads them, without running
// them. Every registered check runs (the state machines' among them, since every game library is
// linked into fray), and every fault of a file is listed, not only the first.
#include <cstdio>

#include "app/command_line.h"
#include "app/commands.h"
#include "engine/text_escape.h"
#include "engine/validate.h"

namespace app {

int ValidateCommand(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    try {
        files = ParseArgs(args, {}).positional;
    } catch (const UsageError& e) {
        return Usage(e.message);
    }
    if (files.empty()) return Usage("validate needs a file");
    bool failed = false;
    for (const std::string& file : files) {
        const engine::ValidationReport report = engine::ValidateDataFile(file);
        for (const std::string& line : report.Lines()) std::printf("%s\n", line.c_str());
        const std::string shown = engine::EscapeControlBytes(file);
        if (report.ok())
            std::printf("%s: ok\n", shown.c_str());
        else
            std::printf("%s: %zu errors\n", shown.c_str(), report.errorCount());
        failed = failed || !report.ok();
    }
    std::fflush(stdout);
    return failed ? 1 : 0;
}

}  // namespace app
