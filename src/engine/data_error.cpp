/*
 * Joins the separately escaped parts of a located error, as in "a.json: /hp: too big" or "a.json:
 * /: too big".
 */
#include "engine/data_error.h"

#include "engine/text_escape.h"

namespace engine {

std::string LocatedText(const std::string& file, const std::string& path, const std::string& message) {
    return EscapeControlBytes(file) + ": " + (path.empty() ? std::string("/") : EscapeControlBytes(path)) +
           ": " + EscapeControlBytes(message);
}

}  // namespace engine
