// Runs this test program again as a child process with extra environment variables, its output
// in a file, and waits for it within a time limit.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace matchtest {

class ChildProcess {
public:
    /// Starts this program with `args` and `env` added to the current environment.
    ChildProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                 const std::string& outputFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// Waits at most `seconds`; kills the child past that. The exit code, or -1 when it was killed
    /// or could not start.
    int Wait(double seconds);
    /// The child's output lines that begin with `prefix`, without it.
    std::vector<std::string> Lines(const std::string& prefix) const;
    const std::string& output() const { return m_output; }

private:
    int m_pid = -1;
    std::string m_outputFile;
    std::string m_output;
    bool m_done = false;
};

}  // namespace matchtest
