// apvalidate FILE...: checks state-machine data files without running them. Prints every fault
// with its JSON path; exits 1 when a file has errors, 2 on bad usage.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "actionplayer/machine_file.h"
#include "engine/log.h"

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: apvalidate FILE...\n");
        return argc < 2 ? 2 : 0;
    }
    engine::Debug::SetStderrSink(false);
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        ActionPlayer::MachineFile file;
        try {
            file = ActionPlayer::ValidateMachineFile(argv[i]);
        } catch (const std::exception& e) {
            // The checker locates every fault itself; this only keeps one file from ending the run.
            file = {};
            file.faults.push_back(
                {ActionPlayer::Fault::Severity::Error, "", std::string("cannot check: ") + e.what()});
        }
        std::fputs(file.Report(argv[i]).c_str(), stdout);
        std::size_t states = 0;
        for (const auto& machine : file.machines) states += machine->stateDatas.size();
        std::printf("%s: %zu machine(s), %zu state(s), %zu error(s), %zu warning(s)\n", argv[i],
                    file.machines.size(), states, file.errorCount(), file.faults.size() - file.errorCount());
        if (!file.ok()) status = 1;
    }
    return status;
}
