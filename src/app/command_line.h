// Command-line parsing shared by the fray commands: options may stand anywhere among the
// positional arguments, "--" ends the options, and every error names the offending argument.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct OptionSpec {
    std::string name;  // "--frames"
    bool takesValue = true;
};

struct ParsedArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;  // a flag without a value maps to ""
    bool Has(const std::string& name) const { return options.count(name) != 0; }
};

/// Thrown for a command line that cannot be read; the message is shown as "fray: <message>".
struct UsageError {
    std::string message;
};

/// Splits args (without the program and command names) by the specs; throws UsageError for an
/// unknown option or an option without its value. "--name=value" is accepted too.
ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);

/// A whole number in [min, max], or UsageError "<option> takes <what> between <min> and <max>".
long long WholeNumber(const ParsedArgs& args, const std::string& option, long long fallback, long long min,
                      long long max, const std::string& what);
/// A number in [min, max], or UsageError "<option> takes <what> between <min> and <max>".
double Number(const ParsedArgs& args, const std::string& option, double fallback, double min, double max,
              const std::string& what);

}  // namespace app
