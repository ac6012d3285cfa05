/*
 * Turns a format string and a list of values into text. StringFormatOperator evaluates its
 * operands and hands them to CompositeFormat, which copies literal text and parses each item in
 * braces. FormatNumber then renders the item's value, by a standard letter code or, through
 * CustomNumber, by a digit pattern. Malformed input ends in a FormatException, not in partial
 * text.
 */
#include "variables/game_state_operators.h"

#include <cmath>
#include <cstdio>

#include "engine/exception.h"

namespace expressions {
namespace {

[[noreturn]] void Bad() {
    throw engine::FormatException();
}

// With zero decimals the text has no point, so callers that split it must handle a missing one.
// Text beyond 511 characters is cut.
std::string FixedText(double v, int decimals) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Custom numeric pattern: zeros are required digits, '#' optional ones, one '.' for decimals.
std::string CustomNumber(double v, const std::string& pattern) {
    const std::size_t dot = pattern.find('.');
    const std::string intPart = pattern.substr(0, dot);
    const std::string fracPart = dot == std::string::npos ? std::string() : pattern.substr(dot + 1);
    int required = 0, optional = 0, minInt = 0;
    // Ends with optional as the count of all decimal places and required as the position of the
    // last '0'. In "0.0#" that is 2 and 1, so 1.5 prints as "1.5"; in "0.#0" both are 2, so it
    // prints as "1.50".
    for (char c : fracPart) {
        if (c == '0')
            required = optional + 1, ++optional;
        else if (c == '#')
            ++optional;
    }
    for (char c : intPart)
        if (c == '0') ++minInt;
    std::string text = FixedText(std::fabs(v), optional);
    std::size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string frac = point == std::string::npos ? std::string() : text.substr(point + 1);
    while (static_cast<int>(frac.size()) > required && !frac.empty() && frac.back() == '0') frac.pop_back();
    // A pattern with no '0' before the point drops a lone zero: 0.5 with "#.##" gives ".5".
    if (whole == "0" && minInt == 0) whole.clear();
    while (static_cast<int>(whole.size()) < minInt) whole = "0" + whole;
    std::string out = whole;
    if (!frac.empty()) out += "." + frac;
    if (out.empty()) out = "0";
    // The sign depends on the rounded digits, so -0.04 with "0.0" gives "0.0" without a minus.
    const bool zero = out.find_first_not_of("0.") == std::string::npos;
    return (v < 0 && !zero ? "-" : "") + out;
}

// Only int32, float and double values obey spec; other values use their plain text whatever the
// spec says, as do numbers with an empty one.
std::string FormatNumber(const variables::object& arg, const std::string& spec) {
    double v = 0;
    bool integral = false;
    if (auto* i = arg.get_if<std::int32_t>())
        v = *i, integral = true;
    else if (auto* f = arg.get_if<float>())
        v = *f;
    else if (auto* d = arg.get_if<double>())
        v = *d;
    else
        return variables::ObjectText(arg);
    if (spec.empty()) return variables::ObjectText(arg);
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0])));
    // A standard spec is one known letter followed by nothing but digits, such as "F2"; anything
    // else is read as a digit pattern.
    const bool standard = std::string("FNDEPX").find(kind) != std::string::npos &&
                          spec.find_first_not_of("0123456789", 1) == std::string::npos;
    if (!standard) return CustomNumber(v, spec);
    const int precision = spec.size() > 1 ? std::stoi(spec.substr(1)) : -1;
    switch (kind) {
        case 'F':
            return FixedText(v, precision < 0 ? 2 : precision);
        case 'N': {
            std::string t = FixedText(std::fabs(v), precision < 0 ? 2 : precision);
            std::size_t point = t.find('.');
            std::string whole = t.substr(0, point), rest = point == std::string::npos ? "" : t.substr(point);
            // Works from the right so that an inserted comma does not shift the positions still to
            // come: "1234567" becomes "1234,567", then "1,234,567".
            for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, ",");
            return (v < 0 ? "-" : "") + whole + rest;
        }
        case 'D': {
            if (!integral) Bad();
            // Taking the absolute value as a double also works for the lowest int32, whose
            // positive counterpart does not fit an int32. Padding leaves out the sign: -42 with
            // "D5" gives "-00042".
            std::string t = std::to_string(static_cast<long long>(std::fabs(v)));
            while (static_cast<int>(t.size()) < precision) t = "0" + t;
            return (v < 0 ? "-" : "") + t;
        }
        case 'E': {
            char buf[128];
            std::snprintf(buf, sizeof buf, spec[0] == 'e' ? "%.*e" : "%.*E", precision < 0 ? 6 : precision,
                          v);
            std::string t = buf;  // C gives e+05; the invariant form is e+005
            std::size_t e = t.find_first_of("eE");
            // Skips the letter and the sign, then pads the exponent to three digits: 1234.5 with
            // "E2" goes from "1.23E+03" to "1.23E+003".
            std::string digits = t.substr(e + 2);
            while (digits.size() < 3) digits = "0" + digits;
            return t.substr(0, e + 2) + digits;
        }
        case 'P':
            return FixedText(v * 100.0, precision < 0 ? 2 : precision) + " %";
        case 'X': {
            if (!integral) Bad();
            char buf[32];
            // Negative values print as their 32-bit two's complement, so -1 gives "FFFFFFFF", or
            // "ffffffff" for a lowercase x.
            std::snprintf(buf, sizeof buf, spec[0] == 'x' ? "%x" : "%X",
                          static_cast<unsigned>(static_cast<std::int32_t>(v)));
            std::string t = buf;
            while (static_cast<int>(t.size()) < precision) t = "0" + t;
            return t;
        }
    }
    // Each case above returns or throws; this call keeps the function from ending without a value.
    Bad();
}

}  // namespace

// An item is {index,alignment:spec}, the last two parts optional: "{0,6:F1}" with 2.5 gives three
// spaces and "2.5".
std::string CompositeFormat(const std::string& format, const std::vector<variables::object>& args) {
    std::string out;
    const std::size_t n = format.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = format[i];
        // An item consumes its own closing brace, so one met here must be doubled to stand for a
        // literal brace.
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out += '}', ++i;
                continue;
            }
            Bad();
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{', ++i;
            continue;
        }
        std::size_t j = i + 1;
        if (j >= n || !std::isdigit(static_cast<unsigned char>(format[j]))) Bad();
        std::size_t index = 0;
        while (j < n && std::isdigit(static_cast<unsigned char>(format[j]))) {
            index = index * 10 + static_cast<std::size_t>(format[j] - '0');
            // Checked after every digit, so a long run of digits fails before the number can
            // overflow.
            if (index > 1000000) Bad();
            ++j;
        }
        while (j < n && format[j] == ' ') ++j;
        long alignment = 0;
        if (j < n && format[j] == ',') {
            ++j;
            while (j < n && format[j] == ' ') ++j;
            bool negative = j < n && format[j] == '-';
            if (negative) ++j;
            if (j >= n || !std::isdigit(static_cast<unsigned char>(format[j]))) Bad();
            while (j < n && std::isdigit(static_cast<unsigned char>(format[j]))) {
                alignment = alignment * 10 + (format[j] - '0');
                if (alignment > 1000000) Bad();
                ++j;
            }
            if (negative) alignment = -alignment;
            while (j < n && format[j] == ' ') ++j;
        }
        std::string spec;
        if (j < n && format[j] == ':') {
            ++j;
            while (j < n && format[j] != '}') {
                if (format[j] == '{') Bad();
                spec += format[j++];
            }
        }
        if (j >= n || format[j] != '}') Bad();
        if (index >= args.size()) Bad();
        std::string text = FormatNumber(args[index], spec);
        // The width is a minimum: longer text is kept whole. A positive alignment pads on the
        // left, a negative one on the right.
        const std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
        if (text.size() < width) {
            const std::string pad(width - text.size(), ' ');
            text = alignment < 0 ? text + pad : pad + text;
        }
        out += text;
        // Leaves i on the closing brace, which the loop's own increment then steps past.
        i = j;
    }
    return out;
}

}  // namespace expressions

std::string StringFormatOperator::GetValue(IVariableTable* vh) const {
    // Without arguments the format is returned unparsed, so "{0}" and doubled braces stay as
    // written, and a missing format gives empty text.
    if (!args || args->empty()) return format.value_or(std::string());
    std::vector<variables::object> values;
    values.reserve(args->size());
    // Operands are evaluated in list order, including those the format does not mention, and
    // before a missing format is reported.
    for (const auto& a : *args) values.push_back(expressions::Need(a).GetValue(vh));
    if (!format) throw engine::FormatException();
    return expressions::CompositeFormat(*format, values);
}
