/*
 * Converts between numbers and text independently of the locale. The three parsers share one
 * template that trims blanks, strips a plus sign and returns nothing unless the whole remaining
 * text is a number in range. The formatters write the shortest text that reads back as the same
 * value.
 */
#include "services/detail/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace core_detail {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

template <class T>
std::optional<T> ParseNumber(std::string_view text) {
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+') {
        // from_chars accepts no leading plus, so it is removed here. The sign check after it
        // rejects "+-5", which would otherwise read as -5.
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    T value{};
    const char* first = text.data();
    const char* last = text.data() + text.size();
    std::from_chars_result result;
    if constexpr (std::is_floating_point_v<T>) {
        // The texts the formatters below write for the special values read back as those values.
        if (text == "NaN") return std::numeric_limits<T>::quiet_NaN();
        if (text == "Infinity") return std::numeric_limits<T>::infinity();
        if (text == "-Infinity") return -std::numeric_limits<T>::infinity();
        // from_chars also takes "inf" and "nan" spellings; the files write only the forms above and
        // plain decimals.
        for (char c : text) {
            if (!(c == '-' || c == '.' || c == 'e' || c == 'E' || c == '+' || (c >= '0' && c <= '9'))) {
                return std::nullopt;
            }
        }
        result = std::from_chars(first, last, value, std::chars_format::general);
    } else {
        result = std::from_chars(first, last, value);
    }
    // Requiring the end of the text rejects "12px", and "1.5" as an integer. Overflow such as
    // 3000000000 for an int sets ec and also gives no value.
    if (result.ec != std::errc() || result.ptr != last) return std::nullopt;
    return value;
}

std::string ExponentUpper(std::string text) {
    // The sheets and files of the original tools wrote exponents as "E+20".
    const auto e = text.find('e');
    // Turns "1e+20" into "1E+20". Special values have returned earlier, so an 'e' can only be the
    // exponent.
    if (e != std::string::npos) text[e] = 'E';
    return text;
}

}  // namespace

// The result points into the caller's characters and must not outlive them; blank text gives an
// empty view.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<int> ParseInt32(std::string_view text) {
    return ParseNumber<int>(text);
}
std::optional<float> ParseFloat(std::string_view text) {
    return ParseNumber<float>(text);
}
std::optional<double> ParseDouble(std::string_view text) {
    return ParseNumber<double>(text);
}

std::string FormatDouble(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return ExponentUpper(std::string(buffer, result.ptr));
}

std::string FormatFloat(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    // Formatted as a float on purpose: 0.1f gives "0.1", while widened to double it would give
    // "0.10000000149011612".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ExponentUpper(std::string(buffer, result.ptr));
}

}  // namespace core_detail
