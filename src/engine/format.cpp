/*
 * Turns numbers, booleans, text and vectors into strings by .NET-style format strings. FormatList
 * parses the items of a composite string and hands each argument's spec to FormatArg::Text, which
 * picks a standard letter format or the Custom pattern. Most numeric formats first become a
 * Decimal, a sign with a digit string and exponent, so that rounding and layout work on decimal
 * digits and not on binary fractions. The Decimal helpers share no state, and those that round
 * alter the Decimal they are given, which the formatters take by value.
 */
#include "engine/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/exception.h"
#include "engine/vector2.h"
#include "engine/vector3.h"

namespace engine {
namespace {

// A decimal number: 0.d1 d2 d3 ... x 10^exponent; no leading zeros, digits empty for zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    // Places the point relative to the start of digits: 1234.5 is "12345" with exponent 4, and
    // 0.05 is "5" with exponent -1. It has no meaning while digits is empty.
    int exponent = 0;

    bool zero() const { return digits.empty(); }
};

// Lets printf round to `significant` digits and then takes its scientific text apart. The value
// must be finite, which Text checks before calling. The sign is read with signbit, so a negative
// zero keeps its flag although its digits are empty.
Decimal FromDouble(double v, int significant) {
    Decimal d;
    d.negative = std::signbit(v);
    v = std::fabs(v);
    if (v == 0.0) return d;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, v);
    // buffer: d.ddddde[+-]xx
    std::string text(buffer);
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.') d.digits += text[i];
    // printf puts one digit before the point and Decimal puts none, hence the added 1: 1234.5
    // prints as 1.234500e+03 and gets exponent 4.
    d.exponent = std::atoi(text.c_str() + e + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

Decimal FromInteger(std::uint64_t magnitude, bool negative) {
    Decimal d;
    d.negative = negative;
    if (magnitude == 0) return d;
    d.digits = std::to_string(magnitude);
    // Taken before the trailing zeros go, as it counts the whole integer: 1200 becomes "12" with
    // exponent 4.
    d.exponent = static_cast<int>(d.digits.size());
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Rounds half away from zero, keeping `decimals` digits after the point.
void RoundTo(Decimal& d, int decimals) {
    // The number of leading digits that survive. For 0.995 at two decimals it is 0 + 2, so the
    // third digit decides the rounding.
    const int keep = d.exponent + decimals;
    if (d.zero() || keep >= static_cast<int>(d.digits.size())) return;
    // The value is below a tenth of the last kept place and cannot round up to it: 0.04 at no
    // decimals gives -1 and becomes zero. At exactly 0 the first digit still decides, so 0.5
    // becomes 1.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        // The carry ran through every kept digit, so the number gains a place: 0.995 at two
        // decimals turns "99" into "100" with exponent 1, which is 1. This also covers the case
        // where no digit was kept.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[static_cast<std::size_t>(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// Rounds to a number of significant digits.
void RoundSignificant(Decimal& d, int significant) {
    // The exponent cancels out inside RoundTo, leaving exactly `significant` digits to keep.
    RoundTo(d, significant - d.exponent);
}

// Digits before the point, filled with zeros where the stored ones end: "12" with exponent 4 gives
// "1200". A value below one gives "0".
std::string IntegerDigits(const Decimal& d) {
    if (d.zero() || d.exponent <= 0) return "0";
    std::string s;
    for (int i = 0; i < d.exponent; ++i)
        s += i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(i)] : '0';
    return s;
}

std::string FractionDigits(const Decimal& d, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        // Goes negative for the zeros between the point and the first stored digit: 0.05 has
        // exponent -1, so two places read indexes -1 and 0 and give "05".
        const int index = d.exponent + i;
        s += index >= 0 && index < static_cast<int>(d.digits.size())
                 ? d.digits[static_cast<std::size_t>(index)]
                 : '0';
    }
    return s;
}

std::string PadLeft(std::string digits, int width, char fill) {
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), fill);
    return digits;
}

std::string Group(const std::string& integer) {
    std::string out;
    const int n = static_cast<int>(integer.size());
    for (int i = 0; i < n; ++i) {
        // Counts the digits still to come, so groups are measured from the right: 1234567 gets
        // commas before its second and fifth digits. The input must hold digits only, without a
        // sign.
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += integer[static_cast<std::size_t>(i)];
    }
    return out;
}

std::string Fixed(Decimal d, int decimals, bool grouped) {
    RoundTo(d, decimals);
    std::string integer = IntegerDigits(d);
    if (grouped) integer = Group(integer);
    // Tested after rounding, so -0.001 at two decimals prints "0.00" without a minus.
    std::string out = (d.negative && !d.zero()) ? "-" : "";
    out += integer;
    if (decimals > 0) out += "." + FractionDigits(d, decimals);
    return out;
}

std::string Exponent(int value, int minDigits, bool plusSign) {
    std::string digits = std::to_string(std::abs(value));
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    return (value < 0 ? "-" : (plusSign ? "+" : "")) + digits;
}

std::string Scientific(Decimal d, int decimals, char e, int minExponentDigits) {
    std::string out = d.negative && !d.zero() ? "-" : "";
    // Zero has no leading digit to read below, so it is written out here: two decimals and a
    // three-digit exponent give "0.00E+000".
    if (d.zero()) {
        out += "0";
        if (decimals > 0) out += "." + std::string(static_cast<std::size_t>(decimals), '0');
        return out + e + Exponent(0, minExponentDigits, true);
    }
    // One digit before the point plus the decimals. At least one digit stays, so digits[0] exists.
    // 1234.5 at two decimals becomes "123" and prints as 1.23E+003.
    RoundSignificant(d, decimals + 1);
    out += d.digits[0];
    if (decimals > 0) {
        out += '.';
        for (int i = 1; i <= decimals; ++i)
            out += i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(i)] : '0';
    }
    return out + e + Exponent(d.exponent - 1, minExponentDigits, true);
}

// "G": the shorter of fixed and scientific at `significant` digits, without trailing zeros.
std::string General(Decimal d, int significant, char e) {
    if (d.zero()) return d.negative ? "-0" : "0";  // the sign of a negative zero stays hidden below
    RoundSignificant(d, significant);
    // Taken after rounding, because a carry can raise it: 999.9 at three digits becomes 1000, its
    // exponent 3 reaches the limit, and it prints as 1E+03.
    const int sciExponent = d.exponent - 1;
    std::string out = d.negative ? "-" : "";
    // Small values stay fixed down to 0.0001, with exponent -4; 0.00001 prints as 1E-05.
    if (sciExponent >= significant || sciExponent < -4) {
        out += d.digits[0];
        if (d.digits.size() > 1) out += "." + d.digits.substr(1);
        return out + e + Exponent(sciExponent, 2, true);
    }
    out += IntegerDigits(d);
    // Stored digits that lie right of the point. Trailing zeros are already gone, so 12.5 asks for
    // one digit and 1200 for none.
    const int fraction = static_cast<int>(d.digits.size()) - d.exponent;
    if (fraction > 0) out += "." + FractionDigits(d, fraction);
    return out;
}

// Cuts a custom format at its semicolons, passing over those that are quoted or escaped by a
// backslash. The result has at least one section, possibly empty, so callers may read the first
// without a check. The views point into `format`.
std::vector<std::string_view> SplitSections(std::string_view format) {
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '\\') {
            ++i;
        } else if (c == ';') {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.substr(start));
    return sections;
}

// Works in two passes: the first counts placeholders and finds scaling, the second writes the
// literals and puts the prepared digits in their place. Sections serve positive, negative and zero
// values in that order. With "#,##0.00", 1234.5 comes out as 1,234.50.
std::string Custom(Decimal value, std::string_view format) {
    const auto sections = SplitSections(format);
    std::string_view pattern = sections[0];
    bool autoSign = true;
    if (value.negative && !value.zero() && sections.size() > 1 && !sections[1].empty()) {
        pattern = sections[1];
        // The negative section supplies its own marks, so -5 under "0;(0)" gives "(5)". An empty
        // one leaves the first section and its automatic minus in use.
        autoSign = false;
    }

    // Scan the pattern: placeholders, point, grouping, scaling, percent.
    int intPlaceholders = 0, intZeros = -1, fracPlaceholders = 0, fracZeros = 0, scale = 0;
    bool point = false, grouping = false, percent = false, seenDigit = false;
    char quote = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '\\') {
            ++i;
        } else if (c == '0' || c == '#') {
            seenDigit = true;
            if (point) {
                ++fracPlaceholders;
                // Remembers the last '0' after the point; places up to it are mandatory, while
                // those beyond it may be trimmed.
                if (c == '0') fracZeros = fracPlaceholders;
            } else {
                // The first '0' makes each later integer place mandatory, even one written as '#'.
                if (c == '0' && intZeros < 0) intZeros = intPlaceholders;
                ++intPlaceholders;
            }
        } else if (c == '.' && !point) {
            point = true;
        } else if (c == ',' && !point && seenDigit) {
            // A comma right before the point or the end scales; between placeholders it groups.
            std::size_t j = i;
            while (j < pattern.size() && pattern[j] == ',') ++j;
            const bool digitFollows = j < pattern.size() && (pattern[j] == '0' || pattern[j] == '#');
            if (digitFollows)
                grouping = true;
            else
                // Past 10^300 every value scales to zero; the cap keeps the count from overflowing.
                scale = std::min(scale + static_cast<int>(std::min<std::size_t>(j - i, 100)), 100);
            // Skips the run of commas just handled, so that it is not counted again.
            i = j - 1;
        } else if (c == '%') {
            percent = true;
        }
    }
    // In "#,##0" the first zero is at index 3 of 4 placeholders, so at least one integer digit is
    // written.
    const int minInt = intZeros < 0 ? 0 : intPlaceholders - intZeros;
    // Percent and scaling only move the point, which loses no digits: 1234567 under "0,," drops
    // from exponent 7 to 1 and rounds to 1. This has to come before RoundTo, which rounds what
    // will be shown.
    if (!value.zero()) value.exponent += (percent ? 2 : 0) - 3 * scale;
    RoundTo(value, fracPlaceholders);
    // Decided after rounding, so 0.001 under a two-decimal pattern also takes the zero section.
    // That section holds no further separator, so the nested call goes no deeper.
    if (value.zero() && sections.size() > 2 && !sections[2].empty()) {
        pattern = sections[2];
        return Custom(Decimal{}, pattern);
    }
    std::string integer = IntegerDigits(value);
    // A lone zero shows only if the pattern demands it: 0.5 gives ".5" under "#.#", while "0.0"
    // pads the zero back in.
    if (integer == "0") integer.clear();
    integer = PadLeft(std::move(integer), minInt, '0');
    if (grouping) integer = Group(integer);
    std::string fraction = FractionDigits(value, fracPlaceholders);
    // Optional places lose their zeros: 1.5 under "0.0##" starts as "500" and ends as "5".
    while (static_cast<int>(fraction.size()) > fracZeros && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();

    std::string out;
    if (autoSign && value.negative && !value.zero()) out += '-';
    bool integerDone = false, pointDone = false;
    std::size_t fracIndex = 0;
    point = false;
    quote = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else
                out += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '\\') {
            if (i + 1 < pattern.size()) out += pattern[++i];
        } else if (c == '0' || c == '#') {
            if (!point) {
                // The first integer placeholder writes the whole integer part, however many
                // placeholders there are, so no high digit is cut off.
                if (!integerDone) out += integer;
                integerDone = true;
            } else if (fracIndex < fraction.size()) {
                // The point waits for a fraction digit, so 3 under "0.##" prints as "3" and not
                // "3.".
                if (!pointDone) out += '.';
                pointDone = true;
                out += fraction[fracIndex++];
            } else {
                ++fracIndex;
            }
        } else if (c == '.') {
            // A pattern such as ".00" has no integer placeholder, so the integer part goes out at
            // the point: 12.5 gives "12.50".
            if (!point && !integerDone) {
                out += integer;
                integerDone = true;
            }
            point = true;
        } else if (c == ',') {
            // grouping and scaling were applied above
        } else {
            out += c;
        }
    }
    return out;
}

// The precision of a standard format: the digits after its letter (`fallback` without any).
int Precision(std::string_view spec, int fallback) {
    if (spec.size() <= 1) return fallback;
    int value = 0;
    for (std::size_t i = 1; i < spec.size(); ++i) {
        value = value * 10 + (spec[i] - '0');
        // Checked after each digit, so a long run of digits stops at the first value above the
        // limit.
        if (value > kMaxPrecision)
            throw FormatException("the precision of format '" + std::string(spec.substr(0, 1)) +
                                  "' is at most " + std::to_string(kMaxPrecision));
    }
    return value;
}

// A standard format is one of the letters DFNPEGXR followed by nothing but digits; anything else is
// a custom format.
bool IsStandard(std::string_view format) {
    if (format.empty()) return false;
    // Clearing this bit folds a lower-case ASCII letter to upper case, so "f2" and "F2" both pass,
    // while "F2x" is left to Custom.
    const char c = static_cast<char>(format[0] & ~0x20);
    if (std::string_view("DFNPEGXR").find(c) == std::string_view::npos) return false;
    for (std::size_t i = 1; i < format.size(); ++i)
        if (format[i] < '0' || format[i] > '9') return false;
    return true;
}

}  // namespace

FormatArg::FormatArg(const Vector2& v)
    : kind_(Kind::Text), text_("(" + ToString(v.x, "F1") + ", " + ToString(v.y, "F1") + ")") {}
FormatArg::FormatArg(const Vector3& v)
    : kind_(Kind::Text),
      text_("(" + ToString(v.x, "F1") + ", " + ToString(v.y, "F1") + ", " + ToString(v.z, "F1") + ")") {}

// Text and booleans ignore the format. Numbers go through the empty format, then the standard
// letters, then Custom.
std::string FormatArg::Text(std::string_view format) const {
    switch (kind_) {
        case Kind::Text:
            return text_;
        case Kind::Bool:
            return i_ != 0 ? "True" : "False";
        default:
            break;
    }
    const bool isInteger = kind_ == Kind::Int || kind_ == Kind::UInt;
    const bool negative = kind_ == Kind::Int && i_ < 0;
    // Negating in unsigned arithmetic also works for the smallest 64-bit integer, whose magnitude
    // does not fit a signed one.
    const std::uint64_t magnitude =
        kind_ == Kind::Int ? (negative ? 0 - static_cast<std::uint64_t>(i_) : static_cast<std::uint64_t>(i_))
                           : u_;
    // Decimal digits that a float or a double holds reliably; going further would show binary
    // residue, such as 0.1f as 0.100000001.
    const int floatDigits = kind_ == Kind::Float ? 7 : 15;
    // Comes before any format is looked at, because infinities and NaN have no digits for
    // FromDouble to take apart.
    if (!isInteger && !std::isfinite(d_)) {
        if (std::isnan(d_)) return "NaN";
        return d_ > 0 ? "Infinity" : "-Infinity";
    }
    auto value = [&](int significant) {
        return isInteger ? FromInteger(magnitude, negative) : FromDouble(d_, significant);
    };
    if (format.empty()) {
        if (isInteger) return (negative ? "-" : "") + std::to_string(magnitude);
        std::string g = General(value(floatDigits), floatDigits, 'E');
        return g == "-0" ? "0" : g;
    }
    if (IsStandard(format)) {
        const char upper = static_cast<char>(format[0] & ~0x20);
        const bool lower = format[0] != upper;
        switch (upper) {
            case 'D': {
                if (!isInteger) throw FormatException("format 'D' takes an integer");
                return (negative ? "-" : "") + PadLeft(std::to_string(magnitude), Precision(format, 0), '0');
            }
            case 'X': {
                if (!isInteger) throw FormatException("format 'X' takes an integer");
                std::uint64_t bits = kind_ == Kind::Int ? static_cast<std::uint64_t>(i_) : u_;
                // Cuts the sign extension back to bits_, so -1 with 32 bits prints FFFFFFFF and
                // not sixteen digits. The test also avoids a shift by 64, which is undefined.
                if (bits_ < 64) bits &= (std::uint64_t{1} << bits_) - 1;
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, lower ? "%llx" : "%llX",
                              static_cast<unsigned long long>(bits));
                return PadLeft(buffer, Precision(format, 0), '0');
            }
            case 'F':
                return Fixed(value(floatDigits), Precision(format, 2), false);
            case 'N':
                return Fixed(value(floatDigits), Precision(format, 2), true);
            case 'P': {
                Decimal d = value(floatDigits);
                // Moving the point two places multiplies by 100 without a binary rounding error:
                // 0.256 prints as "25.60 %".
                if (!d.zero()) d.exponent += 2;
                return Fixed(d, Precision(format, 2), true) + " %";
            }
            case 'E':
                return Scientific(value(floatDigits), Precision(format, 6), lower ? 'e' : 'E', 3);
            case 'G': {
                int p = Precision(format, 0);
                if (isInteger && p == 0) return (negative ? "-" : "") + std::to_string(magnitude);
                // A precision of 0 means the same as none, so "G0" and "G" agree.
                if (p == 0) p = floatDigits;
                std::string g = General(value(isInteger ? 20 : floatDigits), p, lower ? 'e' : 'E');
                return g == "-0" ? "0" : g;
            }
            case 'R': {
                if (isInteger) return (negative ? "-" : "") + std::to_string(magnitude);
                const int p = kind_ == Kind::Float ? 9 : 17;
                // The shortest of the candidate precisions that reads back to the same value.
                for (int s = floatDigits; s <= p; ++s) {
                    // 0.1 already reads back at 15 digits and prints as 0.1, while the double sum
                    // 0.1 + 0.2 needs 17 and prints as 0.30000000000000004.
                    const std::string g = General(value(s), s, 'E');
                    const double back = std::strtod(g.c_str(), nullptr);
                    if (kind_ == Kind::Float ? static_cast<float>(back) == static_cast<float>(d_)
                                             : back == d_)
                        return g == "-0" ? "0" : g;
                }
                return General(value(p), p, 'E');
            }
            default:
                break;
        }
    }
    return Custom(value(floatDigits), format);
}

std::string ToString(const FormatArg& value, std::string_view format) {
    return value.Text(format);
}

// Copies literal text and replaces items of the form {index,alignment:format}. Doubled braces
// stand for one brace. Malformed items and indexes without an argument throw FormatException, and
// arguments that no item names are ignored.
std::string FormatList(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string out;
    const FormatArg* argv = args.begin();
    const std::size_t argc = args.size();
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            throw FormatException("unmatched '}' in format string");
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // The first closing brace ends the item, so a format inside an item cannot contain one.
        const std::size_t close = format.find('}', i);
        if (close == std::string_view::npos) throw FormatException("unmatched '{' in format string");
        std::string_view item = format.substr(i + 1, close - i - 1);
        std::string_view spec;
        // The colon is split off before the comma is looked for, so the comma in "{0:#,##0}"
        // belongs to the format and is not read as an alignment.
        if (const std::size_t colon = item.find(':'); colon != std::string_view::npos) {
            spec = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int alignment = 0;
        if (const std::size_t comma = item.find(','); comma != std::string_view::npos) {
            std::string_view a = item.substr(comma + 1);
            item = item.substr(0, comma);
            while (!a.empty() && a.front() == ' ') a.remove_prefix(1);
            bool neg = !a.empty() && a.front() == '-';
            if (neg) a.remove_prefix(1);
            if (a.empty()) throw FormatException("bad alignment in format item");
            for (char d : a) {
                if (d < '0' || d > '9') throw FormatException("bad alignment in format item");
                alignment = alignment * 10 + (d - '0');
                if (alignment > kMaxAlignment)
                    throw FormatException("the alignment of a format item is at most " +
                                          std::to_string(kMaxAlignment));
            }
            if (neg) alignment = -alignment;
        }
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (item.empty()) throw FormatException("format item without an index");
        std::size_t index = 0;
        for (char d : item) {
            if (d < '0' || d > '9') throw FormatException("bad index in format item");
            index = index * 10 + static_cast<std::size_t>(d - '0');
            // Tested inside the loop so that a long digit run cannot overflow the index.
            if (index > 1000000) throw FormatException("index too large");
        }
        if (index >= argc)
            throw FormatException(
                "Index (zero based) must be greater than or equal to zero and less than the size of the "
                "argument list.");
        std::string text = argv[index].Text(spec);
        const std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
        if (text.size() < width) {
            const std::string pad(width - text.size(), ' ');
            // A negative alignment pads on the right: "ab" becomes "ab   " at -5 and "   ab" at 5.
            // Longer text is never cut.
            text = alignment < 0 ? text + pad : pad + text;
        }
        out += text;
        i = close + 1;
    }
    return out;
}

}  // namespace engine
