// Progress and interruption of long headless runs: a line on stderr at most once a second, and
// Ctrl-C (or SIGTERM) that asks the run to stop at the next frame so its summary is still printed.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace app {

/// Installs the SIGINT/SIGTERM handlers (once); a second signal ends the process at once.
void CatchInterrupts();
/// Whether an interrupt arrived since CatchInterrupts.
bool Interrupted();

class Progress {
public:
    /// `total` of 0 means unknown; lines read "fray: <label> <done>[ of <total> (<p>%)]".
    Progress(std::string label, std::int64_t total);
    /// Prints a line when a second has passed since the last one (or since the start).
    void Update(std::int64_t done, const std::string& detail = {});

private:
    std::string m_label;
    std::int64_t m_total;
    std::chrono::steady_clock::time_point m_last;
};

}  // namespace app
