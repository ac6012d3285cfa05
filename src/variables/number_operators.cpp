/*
 * Rounds to the nearest whole number, settling exact halves separately by the parity of the
 * truncated value: 2.5 gives 2, 3.5 gives 4, -1.5 gives -2.
 */
#include "variables/number_operators.h"

namespace expressions {

float Round(float v) {
    const double d = v;
    const double whole = std::trunc(d);
    const double fraction = d - whole;
    if (fraction == 0.5 || fraction == -0.5) {
        const bool even = std::fmod(whole, 2.0) == 0.0;
        return static_cast<float>(even ? whole : whole + (fraction > 0 ? 1.0 : -1.0));
    }
    return v >= 0.0f ? std::floor(v + 0.5f) : std::ceil(v - 0.5f);
}

}  // namespace expressions
