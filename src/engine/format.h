// Composite formatting with the invariant culture: "{0}", "{1,5}", "{0:00}", "{2:0.##}", "{0:F2}",
// "{{" and "}}". Numbers take standard formats (D, F, N, P, E, G, X, R with an optional precision)
// or custom ones (0 # . , % ; 'literal' \c). Floats are first taken to 7 significant digits and
// doubles to 15 (as the engine's runtime does), then rounded half away from zero.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace engine {

/// Bounds of a format item, refused beyond with FormatException: the precision of a standard
/// format ("F99") and the width of an alignment ("{0,-100000}").
inline constexpr int kMaxPrecision = 99;
inline constexpr int kMaxAlignment = 100000;

struct Vector2;
struct Vector3;

class FormatArg {
public:
    enum class Kind { Int, UInt, Float, Double, Bool, Text };

    template <class T, std::enable_if_t<
                           std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, char>, int> = 0>
    FormatArg(T v) : kind_(Kind::Int), i_(v), bits_(sizeof(T) * 8) {}
    template <
        class T,
        std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>, int> = 0>
    FormatArg(T v) : kind_(Kind::UInt), u_(v), bits_(sizeof(T) * 8) {}
    FormatArg(bool v) : kind_(Kind::Bool), i_(v ? 1 : 0) {}
    FormatArg(char c) : kind_(Kind::Text), text_(1, c) {}
    FormatArg(float v) : kind_(Kind::Float), d_(v) {}
    FormatArg(double v) : kind_(Kind::Double), d_(v) {}
    FormatArg(const char* s) : kind_(Kind::Text), text_(s != nullptr ? s : "") {}
    FormatArg(std::string_view s) : kind_(Kind::Text), text_(s) {}
    FormatArg(const std::string& s) : kind_(Kind::Text), text_(s) {}
    FormatArg(const Vector2& v);
    FormatArg(const Vector3& v);
    /// Anything with a ToString() member.
    template <
        class T,
        std::enable_if_t<std::is_same_v<decltype(std::declval<const T&>().ToString()), std::string>, int> = 0>
    FormatArg(const T& v) : kind_(Kind::Text), text_(v.ToString()) {}

    /// The argument formatted with a format string (empty: the default text).
    std::string Text(std::string_view format) const;

private:
    Kind kind_;
    std::int64_t i_ = 0;
    std::uint64_t u_ = 0;
    double d_ = 0.0;
    int bits_ = 32;
    std::string text_;
};

/// Formats `format` with the arguments; throws FormatException for a malformed format, an index
/// without an argument, or a precision or alignment beyond the bounds above. The work is linear in
/// the format's length and the text it makes.
std::string FormatList(std::string_view format, std::initializer_list<FormatArg> args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
    return FormatList(format, {FormatArg(args)...});
}

/// The value's text with a number format ("F2", "0.0"), as value.ToString(format).
std::string ToString(const FormatArg& value, std::string_view format = {});

}  // namespace engine
