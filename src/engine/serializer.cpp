#include "engine/serializer.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "engine/log.h"
#include "engine/resources.h"

namespace engine {
namespace {

using nlohmann::json;

const char* KindName(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "a number";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

std::string EscapePointer(std::string_view key) {
    std::string out;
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

class JsonReader final : public FieldVisitor {
public:
    JsonReader(const json& root, std::string file, std::string path, const ReadOptions& options)
        : file_(std::move(file)), options_(options) {
        frames_.push_back({&root, std::move(path)});
    }

    bool reading() const override { return true; }

    void Reserve(const std::vector<std::string>& names) {
        for (auto& n : names) reserved_.insert(n);
    }

    bool Enter(std::string_view name) override {
        const json& cur = Current();
        if (!cur.is_object()) Fail(std::string("expected an object, got ") + KindName(cur));
        if (!seen_.empty()) seen_.back().insert(std::string(name));
        auto it = cur.find(name);
        if (it == cur.end()) return false;
        frames_.push_back({&*it, frames_.back().path + "/" + EscapePointer(name)});
        return true;
    }
    void EnterIndex(std::size_t index) override {
        const json& cur = Current();
        frames_.push_back({&cur[index], frames_.back().path + "/" + std::to_string(index)});
    }
    void Leave() override { frames_.pop_back(); }
    std::size_t ListSize(std::size_t) override {
        const json& cur = Current();
        if (!cur.is_array()) Fail(std::string("expected a list, got ") + KindName(cur));
        return cur.size();
    }

    void Leaf(bool& v) override {
        const json& cur = Current();
        if (!cur.is_boolean()) Fail(std::string("expected a boolean, got ") + KindName(cur));
        v = cur.get<bool>();
    }
    void Leaf(std::int32_t& v) override {
        std::int64_t wide = ReadInteger(INT32_MIN, INT32_MAX);
        v = static_cast<std::int32_t>(wide);
    }
    void Leaf(std::int64_t& v) override { v = ReadInteger(INT64_MIN, INT64_MAX); }
    void Leaf(std::uint32_t& v) override {
        std::int64_t wide = ReadInteger(0, UINT32_MAX);
        v = static_cast<std::uint32_t>(wide);
    }
    void Leaf(std::uint64_t& v) override {
        const json& cur = Current();
        if (cur.is_number_unsigned()) {
            v = cur.get<std::uint64_t>();
            return;
        }
        v = static_cast<std::uint64_t>(ReadInteger(0, INT64_MAX));
    }
    void Leaf(float& v) override { v = ReadFloat(Current()); }
    void Leaf(double& v) override { v = ReadReal(Current()); }
    void Leaf(std::string& v) override {
        const json& cur = Current();
        if (!cur.is_string()) Fail(std::string("expected a string, got ") + KindName(cur));
        v = cur.get<std::string>();
    }
    void Leaf(Vector2& v) override {
        float f[2];
        ReadFloats(f, 2, 2, "[x, y]");
        v = {f[0], f[1]};
    }
    void Leaf(Vector3& v) override {
        float f[3];
        ReadFloats(f, 3, 3, "[x, y, z]");
        v = {f[0], f[1], f[2]};
    }
    void Leaf(Vector4& v) override {
        float f[4];
        ReadFloats(f, 4, 4, "[x, y, z, w]");
        v = {f[0], f[1], f[2], f[3]};
    }
    void Leaf(Quaternion& v) override {
        float f[4];
        ReadFloats(f, 4, 4, "[x, y, z, w]");
        v = {f[0], f[1], f[2], f[3]};
    }
    void Leaf(Color& v) override {
        float f[4] = {0, 0, 0, 1};
        ReadFloats(f, 3, 4, "[r, g, b, a]");
        v = {f[0], f[1], f[2], f[3]};
    }
    void Leaf(Rect& v) override {
        float f[4];
        ReadFloats(f, 4, 4, "[x, y, width, height]");
        v = {f[0], f[1], f[2], f[3]};
    }
    void Leaf(AnimationCurve& v) override {
        const json& cur = Current();
        if (!cur.is_object()) Fail(std::string("expected a curve {\"keys\": [...]}, got ") + KindName(cur));
        std::vector<Keyframe> keys;
        WrapMode pre = WrapMode::Clamp, post = WrapMode::Clamp;
        for (auto it = cur.begin(); it != cur.end(); ++it) {
            if (it.key() == "keys") {
                if (!it->is_array()) Fail("curve keys must be a list");
                for (std::size_t i = 0; i < it->size(); ++i) {
                    const json& k = (*it)[i];
                    frames_.push_back({&k, frames_.back().path + "/keys/" + std::to_string(i)});
                    if (!k.is_array() || (k.size() != 2 && k.size() != 4))
                        Fail("expected a key [time, value] or [time, value, inTangent, outTangent]");
                    Keyframe key;
                    key.time = ReadFloat(k[0]);
                    if (std::isnan(key.time)) Fail("a key time must be a number, got NaN");
                    key.value = ReadFloat(k[1]);
                    if (k.size() == 4) {
                        key.inTangent = ReadFloat(k[2]);
                        key.outTangent = ReadFloat(k[3]);
                    }
                    keys.push_back(key);
                    frames_.pop_back();
                }
            } else if (it.key() == "preWrap" || it.key() == "postWrap") {
                frames_.push_back({&*it, frames_.back().path + "/" + it.key()});
                (it.key() == "preWrap" ? pre : post) = ReadWrap(*it);
                frames_.pop_back();
            } else {
                Warn(frames_.back().path + "/" + EscapePointer(it.key()), "unknown field '" + it.key() + "'");
            }
        }
        v = AnimationCurve(std::move(keys));
        v.set_preWrapMode(pre);
        v.set_postWrapMode(post);
    }
    void EnumLeaf(std::int64_t& value, std::span<const EnumName> names, std::string_view enumName) override {
        const json& cur = Current();
        if (cur.is_string()) {
            const std::string text = cur.get<std::string>();
            for (const EnumName& n : names)
                if (text == n.name) {
                    value = n.value;
                    return;
                }
        } else if (cur.is_number_integer()) {
            const std::int64_t raw = cur.get<std::int64_t>();
            for (const EnumName& n : names)
                if (raw == n.value) {
                    value = raw;
                    return;
                }
        }
        std::string expected;
        for (const EnumName& n : names) expected += (expected.empty() ? "" : ", ") + std::string(n.name);
        Fail("expected a member of " + std::string(enumName) + " (" + expected + "), got " + cur.dump());
    }
    void RefLeaf(const RefSlot& slot) override {
        const json& cur = Current();
        if (cur.is_null()) {
            slot.set(nullptr);
            return;
        }
        if (!cur.is_object())
            Fail(std::string("expected a reference {\"$ref\": id} or {\"$asset\": path}, got ") +
                 KindName(cur));
        Object* target = nullptr;
        std::string error;
        if (auto asset = cur.find("$asset"); asset != cur.end()) {
            if (!asset->is_string()) Fail("$asset must be a resource path");
            const std::string path = asset->get<std::string>();
            std::string why;
            if (!IsSafeResourcePath(path, &why)) Fail("refused resource path '" + path + "': " + why);
            target =
                options_.loadAsset ? options_.loadAsset(path, error) : Resources::LoadObject(path, &error);
            if (target == nullptr) Fail(error.empty() ? "no resource '" + path + "'" : error);
        } else {
            if (!options_.resolveRef) Fail("references to other objects are not allowed here");
            target = options_.resolveRef(cur, error);
            if (target == nullptr) Fail(error.empty() ? "reference " + cur.dump() + " names nothing" : error);
        }
        if (!slot.set(target))
            Fail("expected a reference to a " + TypeRegistry::NameOf(*slot.type) + ", but " + cur.dump() +
                 " is a " + ReadableTypeName(typeid(*target)));
    }

    void BeginObject() override {
        const json& cur = Current();
        if (!cur.is_object()) Fail(std::string("expected an object, got ") + KindName(cur));
        seen_.emplace_back();
    }
    void EndObject() override {
        const json& cur = Current();
        const std::set<std::string>& seen = seen_.back();
        for (auto it = cur.begin(); it != cur.end(); ++it) {
            const std::string& key = it.key();
            if (key.empty() || key[0] == '$' || seen.count(key) != 0) continue;
            if (seen_.size() == 1 && reserved_.count(key) != 0) continue;
            Warn(frames_.back().path + "/" + EscapePointer(key), "unknown field '" + key + "'");
        }
        seen_.pop_back();
    }
    bool IsNull() override { return Current().is_null(); }
    void WriteNull() override {}
    std::string ReadTypeName() override {
        const json& cur = Current();
        auto it = cur.find("$type");
        if (it == cur.end() || !it->is_string()) Fail("expected an object with \"$type\"");
        return it->get<std::string>();
    }
    void WriteTypeName(const std::string&) override {}
    [[noreturn]] void Fail(const std::string& message) override {
        throw DataError(file_, frames_.back().path, message);
    }

private:
    struct Frame {
        const json* value;
        std::string path;
    };
    const json& Current() const { return *frames_.back().value; }

    void Warn(const std::string& path, const std::string& message) {
        const std::string text = file_ + ": " + path + ": " + message;
        if (options_.warnings != nullptr)
            options_.warnings->push_back(text);
        else
            Debug::LogWarning(text);
    }

    double ReadNumber(const json& v) {
        if (!v.is_number()) Fail(std::string("expected a number, got ") + KindName(v));
        return v.get<double>();
    }
    // A number, or one of the texts the writer uses for values JSON cannot hold.
    double ReadReal(const json& v) {
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            if (s == "Infinity") return INFINITY;
            if (s == "-Infinity") return -INFINITY;
            if (s == "NaN") return NAN;
            Fail("expected a number, got the string \"" + s + "\"");
        }
        return ReadNumber(v);
    }
    // A finite number beyond the float range is an authoring error, not a silent infinity.
    float ReadFloat(const json& v) {
        const double d = ReadReal(v);
        if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
            Fail("number " + v.dump() + " is out of the float range");
        return static_cast<float>(d);
    }
    std::int64_t ReadInteger(std::int64_t min, std::int64_t max) {
        const json& cur = Current();
        std::int64_t value = 0;
        if (cur.is_number_integer()) {
            value = cur.get<std::int64_t>();
        } else if (cur.is_number_unsigned()) {
            const std::uint64_t u = cur.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(INT64_MAX)) Fail("integer out of range");
            value = static_cast<std::int64_t>(u);
        } else if (cur.is_number_float()) {
            const double d = cur.get<double>();
            if (std::trunc(d) != d || std::fabs(d) > 9.2e18) Fail("expected an integer, got " + cur.dump());
            value = static_cast<std::int64_t>(d);
        } else {
            Fail(std::string("expected an integer, got ") + KindName(cur));
        }
        if (value < min || value > max)
            Fail("integer " + std::to_string(value) + " out of range [" + std::to_string(min) + ", " +
                 std::to_string(max) + "]");
        return value;
    }
    void ReadFloats(float* out, std::size_t minCount, std::size_t maxCount, const char* form) {
        const json& cur = Current();
        if (!cur.is_array() || cur.size() < minCount || cur.size() > maxCount)
            Fail(std::string("expected ") + form + ", got " + (cur.is_array() ? cur.dump() : KindName(cur)));
        for (std::size_t i = 0; i < cur.size(); ++i) {
            if (!cur[i].is_number() && !cur[i].is_string())
                Fail(std::string("expected ") + form + " of numbers, got " + cur.dump());
            out[i] = ReadFloat(cur[i]);
        }
    }
    WrapMode ReadWrap(const json& v) {
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            if (s == "Clamp" || s == "ClampForever" || s == "Once" || s == "Default") return WrapMode::Clamp;
            if (s == "Loop") return WrapMode::Loop;
            if (s == "PingPong") return WrapMode::PingPong;
        }
        Fail("expected a wrap mode (Clamp, Loop, PingPong), got " + v.dump());
    }

    std::string file_;
    const ReadOptions& options_;
    std::vector<Frame> frames_;
    std::vector<std::set<std::string>> seen_;
    std::set<std::string> reserved_;
};

// JSON has no infinities or NaN: they are written as texts the reader takes back.
json NonFiniteJson(double d) {
    return std::isnan(d) ? json("NaN") : json(d > 0 ? "Infinity" : "-Infinity");
}

json FloatJson(float f) {
    if (!std::isfinite(f)) return NonFiniteJson(f);
    return json(std::stod(FloatText(f)));
}

json DoubleJson(double d) {
    return std::isfinite(d) ? json(d) : NonFiniteJson(d);
}

class JsonWriter final : public FieldVisitor {
public:
    JsonWriter(json& root, const WriteOptions& options) : options_(options) { stack_.push_back(&root); }

    bool reading() const override { return false; }
    bool Enter(std::string_view name) override {
        json& cur = *stack_.back();
        stack_.push_back(&cur[std::string(name)]);
        return true;
    }
    void EnterIndex(std::size_t index) override { stack_.push_back(&(*stack_.back())[index]); }
    void Leave() override { stack_.pop_back(); }
    std::size_t ListSize(std::size_t size) override {
        *stack_.back() = json::array();
        for (std::size_t i = 0; i < size; ++i) stack_.back()->push_back(nullptr);
        return size;
    }
    void Leaf(bool& v) override { *stack_.back() = v; }
    void Leaf(std::int32_t& v) override { *stack_.back() = v; }
    void Leaf(std::int64_t& v) override { *stack_.back() = v; }
    void Leaf(std::uint32_t& v) override { *stack_.back() = v; }
    void Leaf(std::uint64_t& v) override { *stack_.back() = v; }
    void Leaf(float& v) override { *stack_.back() = FloatJson(v); }
    void Leaf(double& v) override { *stack_.back() = DoubleJson(v); }
    void Leaf(std::string& v) override { *stack_.back() = v; }
    void Leaf(Vector2& v) override { *stack_.back() = json::array({FloatJson(v.x), FloatJson(v.y)}); }
    void Leaf(Vector3& v) override {
        *stack_.back() = json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)});
    }
    void Leaf(Vector4& v) override {
        *stack_.back() = json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z), FloatJson(v.w)});
    }
    void Leaf(Quaternion& v) override {
        *stack_.back() = json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z), FloatJson(v.w)});
    }
    void Leaf(Color& v) override {
        *stack_.back() = json::array({FloatJson(v.r), FloatJson(v.g), FloatJson(v.b), FloatJson(v.a)});
    }
    void Leaf(Rect& v) override {
        *stack_.back() =
            json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.width), FloatJson(v.height)});
    }
    void Leaf(AnimationCurve& v) override {
        json keys = json::array();
        for (const Keyframe& k : v.keys())
            keys.push_back(
                {FloatJson(k.time), FloatJson(k.value), FloatJson(k.inTangent), FloatJson(k.outTangent)});
        auto wrap = [](WrapMode m) {
            return m == WrapMode::Loop ? "Loop" : m == WrapMode::PingPong ? "PingPong" : "Clamp";
        };
        *stack_.back() = {
            {"keys", keys}, {"preWrap", wrap(v.preWrapMode())}, {"postWrap", wrap(v.postWrapMode())}};
    }
    void EnumLeaf(std::int64_t& value, std::span<const EnumName> names, std::string_view) override {
        for (const EnumName& n : names)
            if (n.value == value) {
                *stack_.back() = n.name;
                return;
            }
        *stack_.back() = value;
    }
    void RefLeaf(const RefSlot& slot) override {
        Object* target = slot.get();
        if (target == nullptr) {
            *stack_.back() = nullptr;
            return;
        }
        if (options_.encodeRef) {
            *stack_.back() = options_.encodeRef(target);
            return;
        }
        const std::string path = Resources::PathOf(target);
        if (path.empty())
            Fail("a reference to '" + target->name() + "' can only be written inside its own file");
        *stack_.back() = {{"$asset", path}};
    }
    void BeginObject() override {
        if (!stack_.back()->is_object()) *stack_.back() = json::object();
    }
    void EndObject() override {}
    bool IsNull() override { return stack_.back()->is_null(); }
    void WriteNull() override { *stack_.back() = nullptr; }
    std::string ReadTypeName() override { return {}; }
    void WriteTypeName(const std::string& name) override { (*stack_.back())["$type"] = name; }
    [[noreturn]] void Fail(const std::string& message) override { throw DataError("(writing)", "", message); }

private:
    const WriteOptions& options_;
    std::vector<json*> stack_;
};

}  // namespace

void ReadFields(Authored& target, const json& data, const std::string& file, const std::string& path,
                const ReadOptions& options, const std::vector<std::string>& reserved) {
    JsonReader reader(data, file, path, options);
    reader.Reserve(reserved);
    reader.BeginObject();
    target.VisitFields(reader);
    reader.EndObject();
}

void ReadValue(const json& data, const std::string& file, const std::string& path, const ReadOptions& options,
               const std::function<void(FieldVisitor&)>& visit) {
    JsonReader reader(data, file, path, options);
    visit(reader);
}

json WriteFields(Authored& source, const WriteOptions& options) {
    json out = json::object();
    JsonWriter writer(out, options);
    writer.BeginObject();
    source.VisitFields(writer);
    writer.EndObject();
    return out;
}

json ParseJson(const std::string& text, const std::string& file) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        const auto pos = what.find("parse error");
        throw DataError(file, "",
                        "not valid JSON (" + (pos != std::string::npos ? what.substr(pos) : what) + ")");
    }
}

json ReadJsonFile(const std::string& filePath, const std::string& displayName) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) throw IOException("cannot read " + filePath);
    std::ostringstream text;
    text << in.rdbuf();
    return ParseJson(text.str(), displayName);
}

std::string FloatText(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace engine
