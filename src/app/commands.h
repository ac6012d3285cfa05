// The fray commands. Each takes the arguments after its name and returns the process exit code:
// 0 success, 1 a failure of the work itself, 2 a command line that cannot be read, 130 interrupted.
#pragma once

#include <string>
#include <vector>

namespace app {

int RunCommand(const std::vector<std::string>& args);
int ValidateCommand(const std::vector<std::string>& args);
int ReplayCommand(const std::vector<std::string>& args);
int BattleCommand(const std::vector<std::string>& args);

/// Prints "fray: <message> (see fray --help)" on stderr and returns 2.
int Usage(const std::string& message);

}  // namespace app
