/*
 * Sorts raw argument strings into positionals and a map from option name to text, then reads
 * numbers out of that map. ParseArgs checks names against the specs but leaves values as strings;
 * WholeNumber and Number convert one option at a time, so a malformed number is reported only when
 * it is asked for. Failures leave as UsageError, which the caller has to catch.
 */
#include "app/command_line.h"

#include <cerrno>
#include <cstdlib>

#include "engine/format.h"

namespace app {

ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs) {
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty string and a lone "-" count as positional; "-5" is looked up as an option
        // unless it stands after "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // The split is at the first '=', so "--a=b=c" gives the name "--a" and the value "b=c". A
        // single-dash argument is looked up whole.
        if (const auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        const OptionSpec* spec = nullptr;
        for (const auto& s : specs)
            if (s.name == name) spec = &s;
        if (spec == nullptr) throw UsageError{"unknown option '" + name + "'"};
        if (!spec->takesValue) {
            if (inlineValue) throw UsageError{name + " takes no value"};
            parsed.options[name] = "";
            continue;
        }
        if (inlineValue) {
            parsed.options[name] = *inlineValue;
        } else if (i + 1 < args.size()) {
            // The next argument is taken even if it starts with a dash, so "--frames -5" reaches
            // the range check as "-5". A repeated option overwrites the earlier value.
            parsed.options[name] = args[++i];
        } else {
            throw UsageError{name + " needs a value"};
        }
    }
    return parsed;
}

long long WholeNumber(const ParsedArgs& args, const std::string& option, long long fallback, long long min,
                      long long max, const std::string& what) {
    const auto it = args.options.find(option);
    if (it == args.options.end()) return fallback;
    const std::string& text = it->second;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so a stale ERANGE would reject a good
    // number.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // For "12x" end stops at the x and the text is refused. Empty text would pass the end test
    // with value 0, hence its own check.
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || value < min || value > max)
        throw UsageError{engine::Format("{0} takes {1} between {2} and {3}", option, what, min, max)};
    return value;
}

double Number(const ParsedArgs& args, const std::string& option, double fallback, double min, double max,
              const std::string& what) {
    const auto it = args.options.find(option);
    if (it == args.options.end()) return fallback;
    const std::string& text = it->second;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The range test is negated as a whole so that NaN, which strtod accepts and which fails every
    // comparison, is refused too.
    if (text.empty() || end != text.c_str() + text.size() || !(value >= min && value <= max))
        throw UsageError{engine::Format("{0} takes {1} between {2} and {3}", option, what, min, max)};
    return value;
}

}  // namespace app
