/*
 * Builds JSON pointer text from a chain of segments, each linked to its parent. Key and Index put
 * one segment on top and leave the path they are called on unchanged, so paths can share
 * ancestors. ToString collects the chain from the last segment back and joins it in reverse:
 * Key("a/b") then Index(2) on an empty path gives "/a~1b/2".
 */
#include "engine/json_path.h"

#include <vector>

namespace engine {

struct JsonPath::Segment {
    std::shared_ptr<const Segment> parent;
    std::string text;     // already escaped pointer text of this segment, without the leading "/"
    bool prefix = false;  // a whole pointer given as text (the first segment only)
};

JsonPath::JsonPath(std::string pointer) {
    // No segment is made, so ToString gives empty text.
    if (pointer.empty()) return;
    auto segment = std::make_shared<Segment>();
    segment->text = std::move(pointer);
    segment->prefix = true;
    last_ = std::move(segment);
}

JsonPath JsonPath::Key(std::string_view key) const {
    auto segment = std::make_shared<Segment>();
    segment->parent = last_;
    segment->text = EscapePointerSegment(key);
    return JsonPath(std::move(segment));
}

JsonPath JsonPath::Index(std::size_t index) const {
    auto segment = std::make_shared<Segment>();
    segment->parent = last_;
    segment->text = std::to_string(index);
    return JsonPath(std::move(segment));
}

std::string JsonPath::ToString() const {
    std::vector<const Segment*> chain;
    for (const Segment* s = last_.get(); s != nullptr; s = s->parent.get()) chain.push_back(s);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!(*it)->prefix) out += '/';
        out += (*it)->text;
    }
    return out;
}

// Works character by character, so an escape's own tilde is not escaped again: "~1" becomes "~01".
std::string EscapePointerSegment(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

}  // namespace engine
