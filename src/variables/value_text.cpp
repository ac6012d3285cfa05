/*
 * Builds the text of numbers, colours, vectors and boxed values. Floats and doubles share one
 * routine, which takes the digits and exponent from a scientific rendering and lays them out again
 * without consulting a locale. Boxed values are dispatched on their stored type to the same
 * helpers.
 */
#include "variables/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace variables {
namespace {

// Shortest round-trip digits, then the invariant layout: plain notation for decimal exponents
// from -5 to 14, "E+XX"/"E-XX" otherwise.
template <class F>
std::string Shortest(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Zero returns early, with signbit telling -0 from 0, since the two compare equal.
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    char buf[64];
    // Without a precision, to_chars yields the fewest digits that read back as the same F, so a
    // float must not be widened to double first: 0.1f would gain extra digits.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    // sci: [-]d[.ddd]e[+-]XX
    bool negative = sci[0] == '-';
    std::string body = negative ? sci.substr(1) : sci;
    std::size_t e = body.find('e');
    std::string mantissa = body.substr(0, e);
    int exponent = std::stoi(body.substr(e + 1));
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;
    std::string out;
    if (exponent >= -5 && exponent < 15) {
        if (exponent >= 0) {
            // All digits lie before the point, so zeros fill the rest: 1500 has digits "15" and
            // exponent 3, giving two zeros.
            if (static_cast<int>(digits.size()) <= exponent + 1) {
                out = digits + std::string(exponent + 1 - digits.size(), '0');
            } else {
                // The point falls after exponent + 1 digits: 12.5 has digits "125" and exponent 1,
                // giving "12.5".
                out = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
            }
        } else {
            // For 0.00015 the exponent is -4, so three zeros precede "15".
            out = "0." + std::string(-exponent - 1, '0') + digits;
        }
    } else {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exponent < 0 ? "E-" : "E+";
        int a = exponent < 0 ? -exponent : exponent;
        // The exponent has at least two digits, as in "1.5E-07".
        if (a < 10) out += '0';
        out += std::to_string(a);
    }
    return negative ? "-" + out : out;
}

}  // namespace

std::string FloatText(float value) {
    return Shortest(value);
}
std::string DoubleText(double value) {
    return Shortest(value);
}
std::string IntText(std::int64_t value) {
    return std::to_string(value);
}

std::string ColorText(const engine::Color& c) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "RGBA(%.3f, %.3f, %.3f, %.3f)", static_cast<double>(c.r),
                  static_cast<double>(c.g), static_cast<double>(c.b), static_cast<double>(c.a));
    return buf;
}

std::string ComponentsText(std::initializer_list<float> parts) {
    std::string out = "(";
    bool first = true;
    for (float p : parts) {
        // The longest finite float takes 42 characters at one decimal, so it fits.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(p));
        if (!first) out += ", ";
        out += buf;
        first = false;
    }
    return out + ")";
}

std::string ObjectText(const object& value) {
    if (!value.has_value()) return std::string();
    if (auto* v = value.get_if<bool>()) return BoolText(*v);
    if (auto* v = value.get_if<std::int32_t>()) return IntText(*v);
    if (auto* v = value.get_if<std::int64_t>()) return IntText(*v);
    if (auto* v = value.get_if<float>()) return FloatText(*v);
    if (auto* v = value.get_if<double>()) return DoubleText(*v);
    if (auto* v = value.get_if<std::string>()) return *v;
    if (auto* v = value.get_if<ObjectHandle>()) {
        // A holder shows its own name; other exporters, or none, fall back to the handle's type.
        if (auto* holder = dynamic_cast<IVariableHolder*>(v->exporter())) return holder->name();
        return v->type() != nullptr ? FullName(*v->type()) : std::string("object");
    }
    return FullName(value.type());
}

}  // namespace variables
