/*
 * Parses JSON text into a document and, on failure, reports the byte, a JSON pointer and a
 * message. The parser's events drive a builder that keeps one frame per open container and places
 * each value directly in its parent. The pointer is put together from those frames only when
 * something fails. The first failure is the one kept, and a failed parse leaves the document null.
 */
#include "actionplayer/detail/located_json.h"

#include <utility>
#include <vector>

namespace ActionPlayer::detail {

namespace {

using nlohmann::json;

// Escapes one name in a single pass, so an inserted "~" is not escaped again: "a/b~c" becomes
// "/a~1b~0c".
std::string PointerSegment(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 1);
    out += '/';
    for (char c : name) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

// The library's text without its "[json.exception.kind.N] " prefix.
std::string LibraryText(const std::exception& e) {
    std::string text = e.what();
    if (text.rfind("[json.exception.", 0) == 0) {
        const auto end = text.find("] ");
        if (end != std::string::npos) text.erase(0, end + 2);
    }
    return text;
}

// Builds the document from the parser's events and knows, at any moment, the JSON pointer of the
// value being read; the first failure stops the parse.
class LocatingBuilder {
public:
    LocatingBuilder(json& root, JsonFailure& failure) : m_root(root), m_failure(failure) {}

    bool null() { return Put(nullptr); }
    bool boolean(bool value) { return Put(value); }
    bool number_integer(json::number_integer_t value) { return Put(value); }
    bool number_unsigned(json::number_unsigned_t value) { return Put(value); }
    bool number_float(json::number_float_t value, const json::string_t& /*text*/) { return Put(value); }
    bool string(json::string_t& value) { return Put(std::move(value)); }
    bool binary(json::binary_t& value) { return Put(json::binary(std::move(value))); }
    bool start_object(std::size_t /*elements*/) { return Open(json::object()); }
    bool start_array(std::size_t /*elements*/) { return Open(json::array()); }
    bool key(json::string_t& name) {
        // A key arrives only inside an open object, so there is a frame to hold it until its value
        // comes.
        Frame& top = m_frames.back();
        top.key = std::move(name);
        top.hasKey = true;
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        // Error 406 is a number too large to represent: the text is well-formed, so it gets its
        // own message instead of "not valid JSON".
        if (e.id == 406) {
            Fail(position, "number " + token + " is out of range");
        } else {
            Fail(position, "not valid JSON at byte " + std::to_string(position) + ": " + LibraryText(e));
        }
        return false;
    }

    bool failed() const { return m_failed; }

private:
    struct Frame {
        // Points into the parent's storage. This stays valid because a parent gains no elements
        // while one of its children is open.
        json* value;
        std::string segment;  // how the parent addresses this value
        std::string key;      // objects: the key of the value being read
        bool hasKey = false;
    };

    std::string PendingPath() const {
        std::string path;
        // For {"a":[1,2,? the frames give "" and "/a", and the pending segment adds "/2", so the
        // path is "/a/2".
        for (const Frame& f : m_frames) path += f.segment;
        if (!m_frames.empty()) path += PendingSegment(m_frames.back());
        return path;
    }

    static std::string PendingSegment(const Frame& top) {
        // The size is the index of the next element, since finished elements are already in the
        // array.
        if (top.value->is_array()) return "/" + std::to_string(top.value->size());
        return top.hasKey ? PointerSegment(top.key) : std::string();
    }

    void Fail(std::size_t position, std::string message) {
        // A later report must not overwrite the position and path of the first one.
        if (m_failed) return;
        m_failed = true;
        m_failure.byte = position;
        m_failure.path = PendingPath();
        m_failure.message = std::move(message);
    }

    // Places a value where the parser stands and answers where it now lives.
    json* Place(json value) {
        if (m_frames.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Frame& top = m_frames.back();
        if (top.value->is_array()) {
            top.value->push_back(std::move(value));
            return &top.value->back();
        }
        // The key is used up here, so an error before the next key points at the object itself. A
        // repeated key finds the existing slot and the last value wins.
        top.hasKey = false;
        json& slot = (*top.value)[top.key];
        slot = std::move(value);
        return &slot;
    }

    bool Put(json value) {
        Place(std::move(value));
        return true;
    }

    bool Open(json container) {
        // Counts the containers already open, so exactly kMaxJsonDepth levels are accepted and the
        // next one stops the parse. Start events carry no position, hence byte 0; the path still
        // locates the spot.
        if (m_frames.size() >= kMaxJsonDepth) {
            Fail(0, "values nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
            return false;
        }
        // Must be read before Place, which grows an array or uses up the key: the first element of
        // an array would otherwise be addressed as "/1" instead of "/0".
        std::string segment = m_frames.empty() ? std::string() : PendingSegment(m_frames.back());
        json* placed = Place(std::move(container));
        m_frames.push_back({placed, std::move(segment), {}, false});
        return true;
    }

    bool Close() {
        // Nothing to copy back, as the container was built in place inside its parent.
        m_frames.pop_back();
        return true;
    }

    json& m_root;
    JsonFailure& m_failure;
    std::vector<Frame> m_frames;
    bool m_failed = false;
};

}  // namespace

bool ParseLocatedJson(std::string_view text, json& document, JsonFailure& failure) {
    document = json();
    LocatingBuilder builder(document, failure);
    bool parsed = false;
    try {
        parsed = json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {
        // The library reports through parse_error; anything it throws besides is still located.
        if (!builder.failed()) {
            // Reached only when the builder recorded nothing, so a located failure is never
            // replaced by this general one.
            failure.byte = 0;
            failure.path.clear();
            failure.message = "not a usable JSON document: " + LibraryText(e);
        }
        parsed = false;
    }
    // Drops whatever was built before the failure, so the caller never sees a partial document.
    if (!parsed || builder.failed()) {
        document = json();
        return false;
    }
    return true;
}

}  // namespace ActionPlayer::detail
