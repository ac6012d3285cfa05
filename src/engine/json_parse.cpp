#include "engine/json_parse.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/exception.h"

namespace engine {
namespace {

using nlohmann::json;

// Builds the document from the parser's events, keeping the open lists and objects on a stack of
// its own: it refuses a level beyond the limit before reading it, and knows where it is in the
// document when something goes wrong. The path is made only then.
class DocumentBuilder final : public nlohmann::json_sax<json> {
public:
    explicit DocumentBuilder(json& root) : root_(root) {}

    bool null() override { return Place(json(nullptr)) != nullptr; }
    bool boolean(bool value) override { return Place(json(value)) != nullptr; }
    bool number_integer(number_integer_t value) override { return Place(json(value)) != nullptr; }
    bool number_unsigned(number_unsigned_t value) override { return Place(json(value)) != nullptr; }
    bool number_float(number_float_t value, const string_t&) override {
        return Place(json(value)) != nullptr;
    }
    bool string(string_t& value) override { return Place(json(std::move(value))) != nullptr; }
    bool binary(binary_t& value) override { return Place(json::binary(std::move(value))) != nullptr; }

    bool start_object(std::size_t) override { return Open(json::object(), true); }
    bool key(string_t& key) override {
        stack_.back().key = std::move(key);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(json::array(), false); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& ex) override {
        if (failed_) return false;
        failed_ = true;
        path_ = CurrentPath();
        if (ex.id == 406) {
            message_ = "number " + lastToken + " is out of range (a number is at most about 1.8e308)";
        } else {
            const std::string what = ex.what();
            const auto at = what.find("parse error");
            message_ = "not valid JSON at byte " + std::to_string(position) + " (" +
                       (at != std::string::npos ? what.substr(at) : what) + ")";
        }
        return false;
    }

    bool failed() const { return failed_; }
    const std::string& path() const { return path_; }
    const std::string& message() const { return message_; }

private:
    struct Level {
        json* container;
        bool object;
        std::string key;        // member being read (objects)
        std::size_t index = 0;  // element being read (lists)
    };

    // Puts a value where the parser is: the root, the current member or the next list element.
    json* Place(json&& value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Level& top = stack_.back();
        if (top.object) {
            json& slot = (*top.container)[top.key];
            slot = std::move(value);
            return &slot;
        }
        top.container->push_back(std::move(value));
        ++top.index;
        return &top.container->back();
    }

    bool Open(json&& empty, bool object) {
        if (stack_.size() >= kMaxJsonDepth) {
            failed_ = true;
            path_ = CurrentPath();
            message_ = "lists and objects nest deeper than " + std::to_string(kMaxJsonDepth) + " levels";
            return false;
        }
        // A list element is counted once it is complete, so the path of an open one stays right.
        json* placed = nullptr;
        if (!stack_.empty() && !stack_.back().object) {
            stack_.back().container->push_back(std::move(empty));
            placed = &stack_.back().container->back();
        } else {
            placed = Place(std::move(empty));
        }
        stack_.push_back({placed, object, {}, 0});
        return true;
    }

    bool Close() {
        stack_.pop_back();
        if (!stack_.empty() && !stack_.back().object) ++stack_.back().index;
        return true;
    }

    std::string CurrentPath() const {
        JsonPath path;
        for (const Level& level : stack_) path = level.object ? path.Key(level.key) : path.Index(level.index);
        return path.ToString();
    }

    json& root_;
    std::vector<Level> stack_;
    bool failed_ = false;
    std::string path_, message_;
};

}  // namespace

json ParseJson(std::string_view text, const std::string& file) {
    json document;
    DocumentBuilder builder(document);
    bool complete = false;
    try {
        complete = json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const json::exception& e) {
        // The parser reports its findings through the builder; this is a guard for anything else.
        throw DataError(file, builder.failed() ? builder.path() : std::string(), e.what());
    }
    if (builder.failed()) throw DataError(file, builder.path(), builder.message());
    if (!complete) throw DataError(file, "", "not valid JSON");
    return document;
}

json ReadJsonFile(const std::string& filePath, const std::string& displayName) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) throw IOException("cannot read " + filePath);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw IOException("cannot read " + filePath);
    return ParseJson(text.str(), displayName);
}

std::optional<std::int64_t> JsonInteger(const json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

std::string JsonExcerpt(const json& value) {
    constexpr std::size_t kLimit = 80;
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > kLimit) {
        std::size_t cut = kLimit;
        // Never split a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
        text += "...";
    }
    return text;
}

}  // namespace engine
