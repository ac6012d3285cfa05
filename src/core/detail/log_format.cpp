/*
 * Expands a log format in one left-to-right pass, copying plain text, collapsing doubled braces
 * and replacing each index in braces with the argument at that position. Argument text is appended
 * without being scanned again, so braces inside it are kept as they are.
 */
#include "core/detail/log_format.h"

#include "engine/exception.h"

namespace core_detail {

std::string ExpandLogFormat(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // An opening brace consumes its own closing one below, so a brace met here must be
        // doubled: "{{0}}" gives "{0}" and a lone "}" throws.
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            throw engine::FormatException("Input string was not in a correct format.");
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        const std::size_t close = format.find('}', i);
        if (close == std::string_view::npos)
            throw engine::FormatException("Input string was not in a correct format.");
        const auto index = ParseInt32(format.substr(i + 1, close - i - 1));
        if (!index || *index < 0 || static_cast<std::size_t>(*index) >= args.size()) {
            throw engine::FormatException(
                "Index (zero based) must be greater than or equal to zero and less than the size of the "
                "argument list.");
        }
        out += args[static_cast<std::size_t>(*index)];
        // Resumes after the closing brace once the loop increments i.
        i = close;
    }
    return out;
}

}  // namespace core_detail
