/*
 * Fills numbered placeholders in one left-to-right pass, so braces inside inserted texts stay
 * literal.
 */
#include "variables/operator_base.h"

namespace expressions {

std::string Pattern(const char* pattern, std::initializer_list<std::string> args) {
    std::string out;
    for (const char* p = pattern; *p != '\0'; ++p) {
        if (p[0] == '{' && p[1] >= '0' && p[1] <= '9' && p[2] == '}') {
            const std::size_t index = static_cast<std::size_t>(p[1] - '0');
            // An index past the arguments inserts nothing: with two texts, {2} vanishes.
            if (index < args.size()) out += *(args.begin() + index);
            p += 2;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace expressions
