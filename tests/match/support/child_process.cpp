/*
 * Starts the running program again through posix_spawn, with its stdout and stderr in one file,
 * and collects the result. The constructor starts the child, Wait sees it end or kills it and then
 * loads the file, and Lines searches the loaded text, so it finds no child output before Wait. The
 * destructor kills a child that was not waited for.
 */
#include "match/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace matchtest {

ChildProcess::ChildProcess(const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env, const std::string& outputFile)
    : m_outputFile(outputFile) {
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // A variable named in env replaces the inherited one. Keeping both would leave two entries
        // of one name, and the child might find the old value.
        if (env.count(name) == 0) envText.push_back(entry);
    }
    for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    // envp points into the strings of envText, so that vector must be complete by now and live
    // until posix_spawn returns. The same holds for argv and argText below.
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::vector<std::string> argText = {self};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added: stdout is opened first, then stderr becomes a
    // copy of it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The child must not hold the parent's sockets: a server port closed here would stay bound there.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
    if (error == 0) {
        m_pid = pid;
    } else {
        m_output = "cannot start the child: error " + std::to_string(error);
    }
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    // After Wait the child is reaped and its pid may belong to another process, so it must not be
    // signalled again. Otherwise waitpid follows the kill so that no zombie stays.
    if (m_pid > 0 && !m_done) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

int ChildProcess::Wait(double seconds) {
    if (m_pid <= 0) return -1;  // m_output says why
    int status = 0;
    int code = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Polled before the deadline test, so a child that has already ended gives its exit code
        // even with zero seconds. One ended by a signal gives -1.
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() >= end) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_done = true;
    std::ifstream in(m_outputFile);
    std::stringstream text;
    text << in.rdbuf();
    m_output = text.str();
    return code;
}

std::vector<std::string> ChildProcess::Lines(const std::string& prefix) const {
    std::vector<std::string> out;
    std::istringstream in(m_output);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    return out;
}

}  // namespace matchtest
