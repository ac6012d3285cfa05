// The location of a value inside a data file, as a JSON pointer ("/nodes/3/components/0/maxHp").
// A path is a chain of shared segments: a child path costs one segment however deep it lies, and the
// pointer text is only made when an error or warning is reported.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class JsonPath {
public:
    /// The document root (its pointer text is empty).
    JsonPath() = default;
    /// A path given as JSON pointer text, taken as it is ("/nodes/0"; "" for the root).
    explicit JsonPath(std::string pointer);

    /// The member `key` of the object at this path.
    JsonPath Key(std::string_view key) const;
    /// The element `index` of the list at this path.
    JsonPath Index(std::size_t index) const;

    /// The JSON pointer: "/" + each key (with "~" as "~0" and "/" as "~1") or index.
    std::string ToString() const;
    bool IsRoot() const { return last_ == nullptr; }

private:
    struct Segment;
    explicit JsonPath(std::shared_ptr<const Segment> last) : last_(std::move(last)) {}
    std::shared_ptr<const Segment> last_;
};

/// `key` escaped as one JSON pointer segment (without the leading "/").
std::string EscapePointerSegment(std::string_view key);

}  // namespace engine
