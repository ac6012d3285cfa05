// Text form of a caught exception for log lines: "TypeName: message".
#pragma once

#include <exception>
#include <string>

#include "engine/exception.h"

namespace ActionPlayer::detail {

inline std::string ExceptionText(const std::exception& e) {
    if (const auto* ex = dynamic_cast<const engine::Exception*>(&e))
        return std::string(ex->TypeName()) + ": " + e.what();
    return std::string("Exception: ") + e.what();
}

/// Float seconds to frames: truncation toward zero, saturating, NaN as 0.
inline int TruncateToFrame(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(value);
}

}  // namespace ActionPlayer::detail
