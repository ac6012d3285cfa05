// Expansion of the logger's composite formats: "{0}", "{1}" ... and doubled braces. The logger's
// callers pass only plain placeholders; this stays until the engine's composite formatter is
// available to core, which also handles the numeric format strings.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/detail/number_text.h"

namespace core_detail {

template <class T>
std::string LogArgumentText(const T& value) {
    using U = std::decay_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_same_v<U, float>) {
        return FormatFloat(value);
    } else if constexpr (std::is_same_v<U, double>) {
        return FormatDouble(value);
    } else if constexpr (std::is_same_v<U, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
        return std::to_string(static_cast<long long>(value));
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_pointer_v<U>) {
        return value == nullptr ? std::string("null") : LogArgumentText(*value);
    } else if constexpr (requires { value.name(); }) {
        return std::string(value.name());
    } else {
        static_assert(sizeof(U) == 0, "no log text for this argument type");
    }
}

/// Throws engine::FormatException for a placeholder without an argument or a malformed brace.
std::string ExpandLogFormat(std::string_view format, const std::vector<std::string>& args);

}  // namespace core_detail
