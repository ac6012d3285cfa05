/*
 * Compares texts by their characters and other values by identity address, once empty boxes are
 * settled.
 */
#include "variables/object.h"

namespace variables {

bool SameObject(const object& a, const object& b) {
    if (!a.has_value() || !b.has_value()) return a.has_value() == b.has_value();
    if (const std::string* text = a.get_if<std::string>()) {
        const std::string* other = b.get_if<std::string>();
        return other != nullptr && *text == *other;
    }
    const void* identity = a.identity();
    // Two null identities must not count as equal.
    return identity != nullptr && identity == b.identity();
}

}  // namespace variables
