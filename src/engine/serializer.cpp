#include "engine/serializer.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/text_escape.h"

namespace engine {
namespace {

using nlohmann::json;

// A component field that names a template takes the template root's first component of the
// field's type, as a template reference in a component field means that component.
bool SetToTemplateComponent(const RefSlot& slot, Object* target) {
    auto* node = dynamic_cast<Node*>(target);
    if (node == nullptr) return false;
    for (const auto& component : node->components())
        if (slot.set(component.get())) return true;
    return false;
}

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

// Values the collecting mode skips in a further attempt (by JSON pointer), with the fault that ended
// the attempt before; the fault is reported where the value is met.
using SkippedValues = std::map<std::string, DataFault>;

DataFault FaultOf(const DataError& e) {
    return {DataFault::Severity::Error, e.file(), e.path(), e.message()};
}

// Reads JSON into fields. In the collecting mode (options.faults set) each step of reading that
// finds a fault records it and makes the value inert: nothing more is read from it, a field keeps
// its default, a list is empty, a polymorphic object null. The faults of one reader are kept apart
// until its attempt has succeeded (see ReadCollecting).
class JsonReader final : public FieldVisitor {
public:
    JsonReader(const json& root, std::string file, JsonPath path, const ReadOptions& options,
               const SkippedValues* skipped = nullptr)
        : file_(std::move(file)), base_(std::move(path)), options_(options), skipped_(skipped) {
        frames_.push_back({&root, {}, 0, false, false});
    }

    bool reading() const override { return true; }

    void Reserve(const std::vector<std::string>& names) {
        for (auto& n : names) reserved_.insert(n);
    }

    bool Enter(std::string_view name) override {
        if (Inert()) return false;
        bool entered = false;
        Collect([&] {
            const json& cur = Current();
            if (!cur.is_object()) Fail(std::string("expected an object, got ") + KindName(cur));
            if (!seen_.empty()) seen_.back().insert(std::string(name));
            auto it = cur.find(name);
            if (it == cur.end() || Skipped(EscapePointerSegment(name))) return;
            frames_.push_back({&*it, it.key(), 0, false, false});
            entered = true;
        });
        return entered;
    }
    void EnterIndex(std::size_t index) override {
        const json& cur = Current();
        if (Inert()) {
            frames_.push_back({&cur, {}, index, true, true});
            return;
        }
        const bool skipped = Skipped(std::to_string(index));
        frames_.push_back({&cur[index], {}, index, true, skipped});
    }
    void Leave() override { frames_.pop_back(); }
    std::size_t ListSize(std::size_t) override {
        std::size_t size = 0;
        Collect([&] {
            const json& cur = Current();
            if (!cur.is_array()) Fail(std::string("expected a list, got ") + KindName(cur));
            size = cur.size();
        });
        return size;
    }

    void Leaf(bool& v) override {
        Collect([&] {
            const json& cur = Current();
            if (!cur.is_boolean()) Fail(std::string("expected a boolean, got ") + KindName(cur));
            v = cur.get<bool>();
        });
    }
    void Leaf(std::int32_t& v) override {
        Collect([&] {
            std::int64_t wide = ReadInteger(INT32_MIN, INT32_MAX);
            v = static_cast<std::int32_t>(wide);
        });
    }
    void Leaf(std::int64_t& v) override {
        Collect([&] { v = ReadInteger(INT64_MIN, INT64_MAX); });
    }
    void Leaf(std::uint32_t& v) override {
        Collect([&] {
            std::int64_t wide = ReadInteger(0, UINT32_MAX);
            v = static_cast<std::uint32_t>(wide);
        });
    }
    void Leaf(std::uint64_t& v) override {
        Collect([&] {
            const json& cur = Current();
            if (cur.is_number_unsigned()) {
                v = cur.get<std::uint64_t>();
                return;
            }
            if (cur.is_number_float()) {
                // Whole doubles up to 2^64 (exclusive) fit.
                const double d = cur.get<double>();
                if (std::trunc(d) == d && d >= 0 && d < 18446744073709551616.0) {
                    v = static_cast<std::uint64_t>(d);
                    return;
                }
                if (std::trunc(d) == d)
                    Fail("integer " + JsonExcerpt(cur) +
                         " is out of range (expected 0..18446744073709551615)");
            }
            if (cur.is_number_integer())  // a negative integer
                Fail("integer " + JsonExcerpt(cur) + " is out of range (expected 0..18446744073709551615)");
            v = static_cast<std::uint64_t>(ReadInteger(0, INT64_MAX));
        });
    }
    void Leaf(float& v) override {
        Collect([&] { v = ReadFloat(Current()); });
    }
    void Leaf(double& v) override {
        Collect([&] { v = ReadReal(Current()); });
    }
    void Leaf(std::string& v) override {
        Collect([&] {
            const json& cur = Current();
            if (!cur.is_string()) Fail(std::string("expected a string, got ") + KindName(cur));
            v = cur.get<std::string>();
        });
    }
    void Leaf(Vector2& v) override {
        Collect([&] {
            float f[2];
            ReadFloats(f, 2, 2, "[x, y]");
            v = {f[0], f[1]};
        });
    }
    void Leaf(Vector3& v) override {
        Collect([&] {
            float f[3];
            ReadFloats(f, 3, 3, "[x, y, z]");
            v = {f[0], f[1], f[2]};
        });
    }
    void Leaf(Vector4& v) override {
        Collect([&] {
            float f[4];
            ReadFloats(f, 4, 4, "[x, y, z, w]");
            v = {f[0], f[1], f[2], f[3]};
        });
    }
    void Leaf(Quaternion& v) override {
        Collect([&] {
            float f[4];
            ReadFloats(f, 4, 4, "[x, y, z, w]");
            v = {f[0], f[1], f[2], f[3]};
        });
    }
    void Leaf(Color& v) override {
        Collect([&] {
            float f[4] = {0, 0, 0, 1};
            ReadFloats(f, 3, 4, "[r, g, b, a]");
            v = {f[0], f[1], f[2], f[3]};
        });
    }
    void Leaf(Rect& v) override {
        Collect([&] {
            float f[4];
            ReadFloats(f, 4, 4, "[x, y, width, height]");
            v = {f[0], f[1], f[2], f[3]};
        });
    }
    void Leaf(AnimationCurve& v) override {
        Collect([&] {
            const json& cur = Current();
            if (!cur.is_object())
                Fail(std::string("expected a curve {\"keys\": [...]}, got ") + KindName(cur));
            std::vector<Keyframe> keys;
            WrapMode pre = WrapMode::Clamp, post = WrapMode::Clamp;
            for (auto it = cur.begin(); it != cur.end(); ++it) {
                if (it.key() == "keys") {
                    if (!it->is_array()) Fail("curve keys must be a list");
                    frames_.push_back({&*it, "keys", 0, false, false});
                    for (std::size_t i = 0; i < it->size(); ++i) {
                        const json& k = (*it)[i];
                        frames_.push_back({&k, {}, i, true, false});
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
                    frames_.pop_back();
                } else if (it.key() == "preWrap" || it.key() == "postWrap") {
                    frames_.push_back({&*it, it.key(), 0, false, false});
                    (it.key() == "preWrap" ? pre : post) = ReadWrap(*it);
                    frames_.pop_back();
                } else {
                    Warn(it.key(), "unknown field '" + it.key() + "'");
                }
            }
            v = AnimationCurve(std::move(keys));
            v.set_preWrapMode(pre);
            v.set_postWrapMode(post);
        });
    }
    void EnumLeaf(std::int64_t& value, std::span<const EnumName> names, std::string_view enumName) override {
        Collect([&] {
            const json& cur = Current();
            if (cur.is_string()) {
                const std::string text = cur.get<std::string>();
                for (const EnumName& n : names)
                    if (text == n.name) {
                        value = n.value;
                        return;
                    }
            } else if (const auto raw = JsonInteger(cur)) {
                for (const EnumName& n : names)
                    if (*raw == n.value) {
                        value = *raw;
                        return;
                    }
            }
            std::string expected;
            for (const EnumName& n : names) expected += (expected.empty() ? "" : ", ") + std::string(n.name);
            Fail("expected a member of " + std::string(enumName) + " (" + expected + "), got " +
                 JsonExcerpt(cur));
        });
    }
    void RefLeaf(const RefSlot& slot) override {
        Collect([&] {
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
                target = options_.loadAsset ? options_.loadAsset(path, error)
                                            : Resources::LoadObject(path, &error);
                if (target == nullptr) Fail(error.empty() ? "no resource '" + path + "'" : error);
            } else {
                if (!options_.resolveRef) Fail("references to other objects are not allowed here");
                target = options_.resolveRef(cur, error);
                if (target == nullptr && error.empty() && collecting()) {
                    slot.set(nullptr);  // it names an object whose faults are reported already
                    return;
                }
                if (target == nullptr)
                    Fail(error.empty() ? "reference " + JsonExcerpt(cur) + " names nothing" : error);
            }
            if (!slot.set(target) && !SetToTemplateComponent(slot, target))
                Fail("expected a reference to a " + TypeRegistry::NameOf(*slot.type) + ", but " +
                     JsonExcerpt(cur) + " is a " + ReadableTypeName(typeid(*target)));
        });
    }

    void BeginObject() override {
        Collect([&] {
            const json& cur = Current();
            if (!cur.is_object()) Fail(std::string("expected an object, got ") + KindName(cur));
        });
        seen_.emplace_back();
    }
    void EndObject() override {
        if (!Inert()) {
            const json& cur = Current();
            const std::set<std::string>& seen = seen_.back();
            for (auto it = cur.begin(); it != cur.end(); ++it) {
                const std::string& key = it.key();
                if (key.empty() || key[0] == '$' || seen.count(key) != 0) continue;
                if (seen_.size() == 1 && reserved_.count(key) != 0) continue;
                Warn(key, "unknown field '" + key + "'");
            }
        }
        seen_.pop_back();
    }
    bool IsNull() override { return Inert() || Current().is_null(); }
    // In the collecting mode a polymorphic object without its "$type" reads as null, its fault
    // recorded; faults of the type itself are the visiting code's (see ReadCollecting).
    bool IsNullPolymorphic() override {
        if (Inert()) return true;
        const json& cur = Current();
        if (cur.is_null() || !collecting()) return cur.is_null();
        Collect([&] {
            if (!cur.is_object()) Fail(std::string("expected an object, got ") + KindName(cur));
            auto it = cur.find("$type");
            if (it == cur.end() || !it->is_string()) Fail("expected an object with \"$type\"");
        });
        return Inert();
    }
    void WriteNull() override {}
    std::string ReadTypeName() override {
        const json& cur = Current();
        auto it = cur.find("$type");
        if (it == cur.end() || !it->is_string()) Fail("expected an object with \"$type\"");
        return it->get<std::string>();
    }
    void WriteTypeName(const std::string&) override {}
    [[noreturn]] void Fail(const std::string& message) override { throw DataError(file_, Path(), message); }

    bool AtRoot() const { return frames_.size() == 1; }
    /// The pointer text of the current value, made only when something is reported.
    std::string Path() const {
        std::string path = base_.ToString();
        for (std::size_t i = 1; i < frames_.size(); ++i)
            path += "/" + (frames_[i].isIndex ? std::to_string(frames_[i].index)
                                              : EscapePointerSegment(frames_[i].key));
        return path;
    }
    /// The faults and warnings this reader collected, in document order.
    std::vector<DataFault>& found() { return found_; }

private:
    // One step down from the enclosing value: a member (key) or a list element (index). Keys point
    // into the document, which outlives the reader. Nothing more is read from an inert value.
    struct Frame {
        const json* value;
        std::string_view key;
        std::size_t index;
        bool isIndex;
        bool inert;
    };
    const json& Current() const { return *frames_.back().value; }
    bool Inert() const { return frames_.back().inert; }
    bool collecting() const { return options_.faults != nullptr; }

    // Runs one step of reading. Loading: a fault throws. Collecting: the fault is recorded, the
    // current value becomes inert, and reading goes on after it.
    template <class Step>
    void Collect(Step&& step) {
        if (Inert()) return;
        if (!collecting()) {
            step();
            return;
        }
        const std::size_t depth = frames_.size();
        try {
            step();
        } catch (const DataError& e) {
            frames_.resize(depth);  // a step may have gone down into the value (a curve's keys)
            found_.push_back(FaultOf(e));
            frames_.back().inert = true;
        }
    }

    // True for the child `segment` of the current value when an earlier attempt skips it; its
    // fault is reported here, in document order.
    bool Skipped(const std::string& segment) {
        if (skipped_ == nullptr || skipped_->empty()) return false;
        auto it = skipped_->find(Path() + "/" + segment);
        if (it == skipped_->end()) return false;
        found_.push_back(it->second);
        return true;
    }

    // A warning about the member `key` of the current object.
    void Warn(std::string_view key, const std::string& message) {
        const std::string path = Path() + "/" + EscapePointerSegment(key);
        if (collecting()) {
            found_.push_back({DataFault::Severity::Warning, file_, path, message});
            return;
        }
        const std::string text = LocatedText(file_, path, message);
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
    // A finite number beyond the float range is an authoring error, not a silent infinity. The
    // range ends where rounding to float gives infinity (halfway between the largest float and
    // 2^128), so that the largest float's own text, 3.4028235e+38, reads back.
    float ReadFloat(const json& v) {
        const double d = ReadReal(v);
        if (std::isfinite(d) && std::fabs(d) >= 0x1.ffffffp127)
            Fail("number " + JsonExcerpt(v) + " is out of the float range (expected at most about 3.4e38)");
        return static_cast<float>(d);
    }
    // A whole number inside [min, max]. JSON's unsigned numbers are checked before any narrowing, so
    // 18446744073709551611 is out of range instead of -5.
    std::int64_t ReadInteger(std::int64_t min, std::int64_t max) {
        const json& cur = Current();
        auto outOfRange = [&]() {
            Fail("integer " + JsonExcerpt(cur) + " is out of range (expected " + std::to_string(min) + ".." +
                 std::to_string(max) + ")");
        };
        std::int64_t value = 0;
        if (cur.is_number_unsigned()) {
            const std::uint64_t u = cur.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(max)) outOfRange();
            value = static_cast<std::int64_t>(u);
        } else if (cur.is_number_integer()) {
            value = cur.get<std::int64_t>();
        } else if (cur.is_number_float()) {
            const double d = cur.get<double>();
            if (std::trunc(d) != d) Fail("expected an integer, got " + JsonExcerpt(cur));
            // 2^63 is the first double outside the signed 64-bit range.
            if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) outOfRange();
            value = static_cast<std::int64_t>(d);
        } else {
            Fail(std::string("expected an integer, got ") + KindName(cur));
        }
        if (value < min || value > max) outOfRange();
        return value;
    }
    void ReadFloats(float* out, std::size_t minCount, std::size_t maxCount, const char* form) {
        const json& cur = Current();
        if (!cur.is_array() || cur.size() < minCount || cur.size() > maxCount)
            Fail(std::string("expected ") + form + ", got " +
                 (cur.is_array() ? JsonExcerpt(cur) : KindName(cur)));
        for (std::size_t i = 0; i < cur.size(); ++i) {
            if (!cur[i].is_number() && !cur[i].is_string())
                Fail(std::string("expected ") + form + " of numbers, got " + JsonExcerpt(cur));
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
        Fail("expected a wrap mode (Clamp, Loop, PingPong), got " + JsonExcerpt(v));
    }

    std::string file_;
    JsonPath base_;
    const ReadOptions& options_;
    std::vector<Frame> frames_;
    std::vector<std::set<std::string>> seen_;
    std::set<std::string> reserved_;
    const SkippedValues* skipped_;
    std::vector<DataFault> found_;
};

// A reader collects what its own steps find; a fault raised by the visiting code itself (a
// polymorphic type of the wrong kind, an integer beyond a narrow field, a class's own check)
// escapes it and ends the attempt. The next attempt then skips the value that was being read and
// reports that fault where the value stands, so one bad value costs one more pass over the object.
constexpr int kMaxAttempts = 1000;

void ReadCollecting(const json& data, const std::string& file, const JsonPath& path,
                    const ReadOptions& options, const std::function<void(JsonReader&)>& visit) {
    SkippedValues skipped;
    for (int attempt = 1;; ++attempt) {
        JsonReader reader(data, file, path, options, &skipped);
        try {
            visit(reader);
        } catch (const DataError& e) {
            const DataFault fault = FaultOf(e);
            const bool last = attempt == kMaxAttempts;
            if (!reader.AtRoot() && !last && skipped.emplace(reader.Path(), fault).second) continue;
            // Nothing to skip but the whole object: what was read stays, the rest is not checked.
            std::vector<DataFault>& found = reader.found();
            options.faults->insert(options.faults->end(), found.begin(), found.end());
            options.faults->push_back(fault);
            if (last)
                options.faults->push_back({DataFault::Severity::Error, file, path.ToString(),
                                           "too many faults: the rest of this object is not checked"});
            return;
        }
        std::vector<DataFault>& found = reader.found();
        options.faults->insert(options.faults->end(), found.begin(), found.end());
        return;
    }
}

// JSON has no infinities or NaN: they are written as texts the reader takes back.
json NonFiniteJson(double d) {
    return std::isnan(d) ? json("NaN") : json(d > 0 ? "Infinity" : "-Infinity");
}

json FloatJson(float f) {
    if (!std::isfinite(f)) return NonFiniteJson(f);
    // The shortest text as a double, unless that double rounds to another float (7.038531e-26 does:
    // text to double to float rounds twice); the float's own value reads back exactly.
    const double shortest = std::stod(FloatText(f));
    return json(static_cast<float>(shortest) == f ? shortest : static_cast<double>(f));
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

// The record CopyFieldsDirect keeps between writing the source and reading the copy: one item per
// written value, in writing order. An object's members are linked in order (their own values are
// recorded between them); a list's elements are consecutive items.
struct TapeItem {
    enum class Kind : std::uint8_t {
        Null,
        Bool,
        I32,
        I64,
        U32,
        U64,
        Float,
        Double,
        String,
        Floats,
        Curve,
        Enum,
        Ref,
        Object,
        List
    };
    static constexpr std::uint32_t kNone = UINT32_MAX;
    Kind kind = Kind::Null;
    std::uint32_t nameOffset = 0;  // object members: the name, in the record's text
    std::uint32_t nameLength = 0;
    std::uint64_t nameKey = 0;    // object members: a digest of the name, to tell names apart fast
    std::uint32_t next = kNone;   // the next member of the same object
    std::uint32_t first = kNone;  // objects: the first member; lists: the first element
    std::uint32_t count = 0;      // lists: elements; floats: how many; strings, "$type": length
    std::uint32_t extra = kNone;  // strings, objects' "$type": offset in the text; curves: index
    union {
        bool b;
        std::int64_t i;
        std::uint64_t u;
        double d;
        float f[4];
        std::uint32_t ref[2];  // slot and generation
    };
    TapeItem() : i(0) {}
};

struct Tape {
    std::vector<TapeItem> items;
    std::string text;  // member names, strings and "$type" names
    std::vector<AnimationCurve> curves;

    std::string_view Text(std::uint32_t offset, std::uint32_t length) const {
        return std::string_view(text).substr(offset, length);
    }
    std::string_view NameOf(const TapeItem& item) const { return Text(item.nameOffset, item.nameLength); }
    std::uint32_t Append(std::string_view s) {
        const auto offset = static_cast<std::uint32_t>(text.size());
        text.append(s);
        return offset;
    }
    void Clear() {
        items.clear();
        text.clear();
        curves.clear();
    }
    // A digest of the length and four of the bytes: equal names have equal keys, and names that
    // differ mostly differ in it (those that do not are told apart by their text).
    static std::uint64_t KeyOf(std::string_view name) {
        const std::size_t n = name.size();
        if (n == 0) return 0;
        auto at = [&](std::size_t i) {
            return static_cast<std::uint64_t>(static_cast<unsigned char>(name[i]));
        };
        return static_cast<std::uint64_t>(n) | at(0) << 16 | at(n - 1) << 24 | at(n / 2) << 32 |
               at(n / 3) << 40 | at((2 * n) / 3) << 48;
    }
    // One bit of 64 for the key: a name whose bit no earlier member of the object has set is new.
    static std::uint64_t BitOf(std::uint64_t key) {
        return std::uint64_t{1} << ((key * 0x9E3779B97F4A7C15ull) >> 58);
    }
};

// Raised inside a reading or writing visit when the record cannot stand for the JSON. Not an
// engine or standard exception, so that no handler of the visited code takes it for its own.
struct TapeMismatch {};

// JSON keeps no NaN payload: the writer writes "NaN" and the reader takes the plain NaN back.
float TapeFloat(float f) {
    return std::isnan(f) ? static_cast<float>(static_cast<double>(NAN)) : f;
}
double TapeDouble(double d) {
    return std::isnan(d) ? static_cast<double>(NAN) : d;
}

class TapeWriter final : public FieldVisitor {
public:
    explicit TapeWriter(Tape& tape) : tape_(tape) {
        tape_.items.emplace_back();
        frames_.reserve(16);
        frames_.push_back({0, TapeItem::kNone, 0});
    }

    bool reading() const override { return false; }
    bool Enter(std::string_view name) override {
        TapeItem* cur = &Current();
        if (cur->kind == TapeItem::Kind::Null) cur->kind = TapeItem::Kind::Object;
        if (cur->kind != TapeItem::Kind::Object) throw TapeMismatch{};
        // A name written twice would merge or overwrite in JSON: left to the JSON path. The members
        // are walked only when the name's bit is set already.
        const std::uint64_t key = Tape::KeyOf(name);
        const std::uint64_t bit = Tape::BitOf(key);
        Frame& frame = frames_[depth_];
        if ((frame.names & bit) != 0)
            for (std::uint32_t m = cur->first; m != TapeItem::kNone; m = tape_.items[m].next)
                if (tape_.items[m].nameKey == key && tape_.NameOf(tape_.items[m]) == name)
                    throw TapeMismatch{};
        frame.names |= bit;
        const std::uint32_t last = frame.lastMember;
        const auto index = static_cast<std::uint32_t>(tape_.items.size());
        TapeItem member;
        member.nameOffset = tape_.Append(name);
        member.nameLength = static_cast<std::uint32_t>(name.size());
        member.nameKey = key;
        tape_.items.push_back(member);
        cur = &Current();  // the push may have moved the items
        if (last == TapeItem::kNone)
            cur->first = index;
        else
            tape_.items[last].next = index;
        frame.lastMember = index;
        Push(index);
        return true;
    }
    void EnterIndex(std::size_t index) override {
        const TapeItem& cur = Current();
        if (cur.kind != TapeItem::Kind::List || index >= cur.count) throw TapeMismatch{};
        const std::uint32_t element = cur.first + static_cast<std::uint32_t>(index);
        // An element visited again would be overwritten in JSON: left to the JSON path.
        if (tape_.items[element].kind != TapeItem::Kind::Null) throw TapeMismatch{};
        Push(element);
    }
    void Leave() override { --depth_; }
    std::size_t ListSize(std::size_t size) override {
        if (Current().kind != TapeItem::Kind::Null) throw TapeMismatch{};
        const auto first = static_cast<std::uint32_t>(tape_.items.size());
        tape_.items.resize(tape_.items.size() + size);
        TapeItem& cur = Current();
        cur.kind = TapeItem::Kind::List;
        cur.first = first;
        cur.count = static_cast<std::uint32_t>(size);
        return size;
    }

    void Leaf(bool& v) override { Set(TapeItem::Kind::Bool).b = v; }
    void Leaf(std::int32_t& v) override { Set(TapeItem::Kind::I32).i = v; }
    void Leaf(std::int64_t& v) override { Set(TapeItem::Kind::I64).i = v; }
    void Leaf(std::uint32_t& v) override { Set(TapeItem::Kind::U32).u = v; }
    void Leaf(std::uint64_t& v) override { Set(TapeItem::Kind::U64).u = v; }
    void Leaf(float& v) override { Floats({v}); }
    void Leaf(double& v) override { Set(TapeItem::Kind::Double).d = TapeDouble(v); }
    void Leaf(std::string& v) override {
        const std::uint32_t offset = tape_.Append(v);
        TapeItem& item = Set(TapeItem::Kind::String);
        item.extra = offset;
        item.count = static_cast<std::uint32_t>(v.size());
    }
    void Leaf(Vector2& v) override { Floats({v.x, v.y}); }
    void Leaf(Vector3& v) override { Floats({v.x, v.y, v.z}); }
    void Leaf(Vector4& v) override { Floats({v.x, v.y, v.z, v.w}); }
    void Leaf(Quaternion& v) override { Floats({v.x, v.y, v.z, v.w}); }
    void Leaf(Color& v) override { Floats({v.r, v.g, v.b, v.a}); }
    void Leaf(Rect& v) override { Floats({v.x, v.y, v.width, v.height}); }
    void Leaf(AnimationCurve& v) override {
        TapeItem& item = Set(TapeItem::Kind::Curve);
        item.extra = static_cast<std::uint32_t>(tape_.curves.size());
        tape_.curves.push_back(v);
    }
    void EnumLeaf(std::int64_t& value, std::span<const EnumName>, std::string_view) override {
        Set(TapeItem::Kind::Enum).i = value;
    }
    void RefLeaf(const RefSlot& slot) override {
        Object* target = slot.get();
        if (target == nullptr) {
            if (Current().kind != TapeItem::Kind::Null) throw TapeMismatch{};
            return;
        }
        TapeItem& item = Set(TapeItem::Kind::Ref);
        item.ref[0] = target->refSlot();
        item.ref[1] = target->refGeneration();
    }
    void BeginObject() override {
        TapeItem& cur = Current();
        if (cur.kind == TapeItem::Kind::Null) cur.kind = TapeItem::Kind::Object;
        if (cur.kind != TapeItem::Kind::Object) throw TapeMismatch{};
    }
    void EndObject() override {}
    bool IsNull() override { return Current().kind == TapeItem::Kind::Null; }
    void WriteNull() override {
        if (Current().kind != TapeItem::Kind::Null) throw TapeMismatch{};
    }
    std::string ReadTypeName() override { return {}; }
    void WriteTypeName(const std::string& name) override {
        TapeItem& cur = Current();
        if (cur.kind != TapeItem::Kind::Object || cur.extra != TapeItem::kNone) throw TapeMismatch{};
        cur.extra = tape_.Append(name);
        cur.count = static_cast<std::uint32_t>(name.size());
    }
    [[noreturn]] void Fail(const std::string& message) override { throw DataError("(writing)", "", message); }

private:
    struct Frame {
        std::uint32_t item;
        std::uint32_t lastMember;  // objects: the last member written so far
        std::uint64_t names;       // objects: the bits of the members' names (BitOf)
    };
    TapeItem& Current() { return tape_.items[frames_[depth_].item]; }
    // Goes down into a value that has none yet.
    void Push(std::uint32_t item) {
        ++depth_;
        if (frames_.size() <= depth_) frames_.resize(depth_ + 1);
        frames_[depth_] = {item, TapeItem::kNone, 0};
    }
    // The value at the current position, which must not have one yet.
    TapeItem& Set(TapeItem::Kind kind) {
        TapeItem& cur = Current();
        if (cur.kind != TapeItem::Kind::Null) throw TapeMismatch{};
        cur.kind = kind;
        return cur;
    }
    void Floats(std::initializer_list<float> values) {
        TapeItem& item = Set(TapeItem::Kind::Floats);
        item.count = static_cast<std::uint32_t>(values.size());
        std::size_t n = 0;
        for (float f : values) item.f[n++] = TapeFloat(f);
    }

    Tape& tape_;
    std::vector<Frame> frames_;
    std::size_t depth_ = 0;
};

class TapeReader final : public FieldVisitor {
public:
    TapeReader(const Tape& tape, const std::function<Object*(Object*)>& mapRef)
        : tape_(tape), mapRef_(mapRef) {
        frames_.push_back({0, TapeItem::kNone});
    }

    bool reading() const override { return true; }
    bool Enter(std::string_view name) override {
        Frame& frame = frames_.back();
        const TapeItem& cur = Item(frame.item);
        if (cur.kind != TapeItem::Kind::Object) throw TapeMismatch{};
        // The members come in the order they were written, so the next one is nearly always it.
        std::uint32_t found = TapeItem::kNone;
        if (frame.cursor != TapeItem::kNone && tape_.NameOf(Item(frame.cursor)) == name) {
            found = frame.cursor;
        } else {
            for (std::uint32_t m = cur.first; m != TapeItem::kNone; m = Item(m).next)
                if (tape_.NameOf(Item(m)) == name) {
                    found = m;
                    break;
                }
            if (found == TapeItem::kNone) return false;  // absent: the member keeps its default
        }
        frame.cursor = Item(found).next;
        frames_.push_back({found, Item(found).first});
        return true;
    }
    void EnterIndex(std::size_t index) override {
        const TapeItem& cur = Item(frames_.back().item);
        if (cur.kind != TapeItem::Kind::List || index >= cur.count) throw TapeMismatch{};
        const std::uint32_t element = cur.first + static_cast<std::uint32_t>(index);
        frames_.push_back({element, Item(element).first});
    }
    void Leave() override { frames_.pop_back(); }
    std::size_t ListSize(std::size_t) override { return Expect(TapeItem::Kind::List).count; }

    void Leaf(bool& v) override { v = Expect(TapeItem::Kind::Bool).b; }
    void Leaf(std::int32_t& v) override { v = static_cast<std::int32_t>(Expect(TapeItem::Kind::I32).i); }
    void Leaf(std::int64_t& v) override { v = Expect(TapeItem::Kind::I64).i; }
    void Leaf(std::uint32_t& v) override { v = static_cast<std::uint32_t>(Expect(TapeItem::Kind::U32).u); }
    void Leaf(std::uint64_t& v) override { v = Expect(TapeItem::Kind::U64).u; }
    void Leaf(float& v) override { v = Floats(1)[0]; }
    void Leaf(double& v) override { v = Expect(TapeItem::Kind::Double).d; }
    void Leaf(std::string& v) override {
        const TapeItem& item = Expect(TapeItem::Kind::String);
        v = tape_.Text(item.extra, item.count);
    }
    void Leaf(Vector2& v) override {
        const float* f = Floats(2);
        v = {f[0], f[1]};
    }
    void Leaf(Vector3& v) override {
        const float* f = Floats(3);
        v = {f[0], f[1], f[2]};
    }
    void Leaf(Vector4& v) override {
        const float* f = Floats(4);
        v = {f[0], f[1], f[2], f[3]};
    }
    void Leaf(Quaternion& v) override {
        const float* f = Floats(4);
        v = {f[0], f[1], f[2], f[3]};
    }
    void Leaf(Color& v) override {
        const float* f = Floats(4);
        v = {f[0], f[1], f[2], f[3]};
    }
    void Leaf(Rect& v) override {
        const float* f = Floats(4);
        v = {f[0], f[1], f[2], f[3]};
    }
    void Leaf(AnimationCurve& v) override {
        const AnimationCurve& source = tape_.curves[Expect(TapeItem::Kind::Curve).extra];
        std::vector<Keyframe> keys;
        keys.reserve(source.keys().size());
        for (const Keyframe& k : source.keys()) {
            if (std::isnan(k.time)) throw TapeMismatch{};  // JSON refuses a NaN key time
            keys.emplace_back(k.time, TapeFloat(k.value), TapeFloat(k.inTangent), TapeFloat(k.outTangent));
        }
        // JSON writes only the three wrap modes it reads back.
        auto wrap = [](WrapMode m) {
            return m == WrapMode::Loop || m == WrapMode::PingPong ? m : WrapMode::Clamp;
        };
        v = AnimationCurve(std::move(keys));
        v.set_preWrapMode(wrap(source.preWrapMode()));
        v.set_postWrapMode(wrap(source.postWrapMode()));
    }
    void EnumLeaf(std::int64_t& value, std::span<const EnumName> names, std::string_view) override {
        const std::int64_t written = Expect(TapeItem::Kind::Enum).i;
        // JSON carries the first name of the value and reads back the first member of that name; a
        // value without a name is refused there.
        for (const EnumName& n : names)
            if (n.value == written) {
                for (const EnumName& m : names)
                    if (std::string_view(m.name) == n.name) {
                        value = m.value;
                        return;
                    }
            }
        throw TapeMismatch{};
    }
    void RefLeaf(const RefSlot& slot) override {
        const TapeItem& cur = Item(frames_.back().item);
        if (cur.kind == TapeItem::Kind::Null) {
            slot.set(nullptr);
            return;
        }
        if (cur.kind != TapeItem::Kind::Ref) throw TapeMismatch{};
        Object* target = ObjectRegistry::Lookup(cur.ref[0], cur.ref[1]);
        if (target == nullptr) throw TapeMismatch{};
        target = mapRef_(target);
        if (!slot.set(target) && !SetToTemplateComponent(slot, target)) throw TapeMismatch{};
    }
    void BeginObject() override {
        Frame& frame = frames_.back();
        const TapeItem& cur = Item(frame.item);
        if (cur.kind != TapeItem::Kind::Object) throw TapeMismatch{};
        frame.cursor = cur.first;
    }
    void EndObject() override {}
    bool IsNull() override { return Item(frames_.back().item).kind == TapeItem::Kind::Null; }
    void WriteNull() override {}
    std::string ReadTypeName() override {
        const TapeItem& cur = Item(frames_.back().item);
        if (cur.kind != TapeItem::Kind::Object || cur.extra == TapeItem::kNone) throw TapeMismatch{};
        return std::string(tape_.Text(cur.extra, cur.count));
    }
    void WriteTypeName(const std::string&) override {}
    // The visited code's own refusal: the JSON path reports it with its location.
    [[noreturn]] void Fail(const std::string&) override { throw TapeMismatch{}; }

private:
    struct Frame {
        std::uint32_t item;
        std::uint32_t cursor;  // objects: the member expected next
    };
    const TapeItem& Item(std::uint32_t index) const { return tape_.items[index]; }
    const TapeItem& Expect(TapeItem::Kind kind) const {
        const TapeItem& cur = Item(frames_.back().item);
        if (cur.kind != kind) throw TapeMismatch{};
        return cur;
    }
    const float* Floats(std::uint32_t count) const {
        const TapeItem& cur = Expect(TapeItem::Kind::Floats);
        if (cur.count != count) throw TapeMismatch{};
        return cur.f;
    }

    const Tape& tape_;
    const std::function<Object*(Object*)>& mapRef_;
    std::vector<Frame> frames_;
};

}  // namespace

void ReadFields(Authored& target, const json& data, const std::string& file, const std::string& path,
                const ReadOptions& options, const std::vector<std::string>& reserved) {
    ReadFields(target, data, file, JsonPath(path), options, reserved);
}

void ReadFields(Authored& target, const json& data, const std::string& file, const JsonPath& path,
                const ReadOptions& options, const std::vector<std::string>& reserved) {
    auto read = [&](JsonReader& reader) {
        reader.Reserve(reserved);
        reader.BeginObject();
        target.VisitFields(reader);
        reader.EndObject();
    };
    if (options.faults != nullptr) {
        ReadCollecting(data, file, path, options, read);
        return;
    }
    JsonReader reader(data, file, path, options);
    read(reader);
}

void ReadValue(const json& data, const std::string& file, const std::string& path, const ReadOptions& options,
               const std::function<void(FieldVisitor&)>& visit) {
    ReadValue(data, file, JsonPath(path), options, visit);
}

void ReadValue(const json& data, const std::string& file, const JsonPath& path, const ReadOptions& options,
               const std::function<void(FieldVisitor&)>& visit) {
    if (options.faults != nullptr) {
        ReadCollecting(data, file, path, options, [&visit](JsonReader& reader) { visit(reader); });
        return;
    }
    JsonReader reader(data, file, path, options);
    visit(reader);
}

void RunDataHook(const std::function<void()>& hook, const std::string& file, const JsonPath& path,
                 std::vector<DataFault>* faults) {
    if (faults == nullptr) {
        try {
            hook();
        } catch (const DataError&) {
            throw;
        } catch (const Exception& e) {
            throw DataError(file, path, e.what());
        }
        return;
    }
    // What the hook logs is a finding about this object.
    const std::string at = path.ToString();
    struct Listening {
        std::uint64_t id;
        ~Listening() { Debug::RemoveListener(id); }
    } listening{Debug::AddListener([&](LogType type, std::string_view text, std::string_view) {
        if (type == LogType::Log) return;
        faults->push_back(
            {type == LogType::Warning ? DataFault::Severity::Warning : DataFault::Severity::Error, file, at,
             std::string(text)});
    })};
    try {
        hook();
    } catch (const DataError& e) {
        faults->push_back(FaultOf(e));
    } catch (const Exception& e) {
        faults->push_back({DataFault::Severity::Error, file, at, e.what()});
    }
}

std::string DataFault::Line() const {
    return EscapeControlBytes(file) + ":" + (path.empty() ? std::string("/") : EscapeControlBytes(path)) +
           ": " + (isError() ? "error: " : "warning: ") + EscapeControlBytes(message);
}

json WriteFields(Authored& source, const WriteOptions& options) {
    json out = json::object();
    JsonWriter writer(out, options);
    writer.BeginObject();
    source.VisitFields(writer);
    writer.EndObject();
    return out;
}

namespace detail {

bool CopyFieldsDirect(Authored& from, Authored& to, const std::function<Object*(Object*)>& mapRef) {
    // One record serves every copy, its storage kept; a copy made inside another (a hook of the
    // reading visit that clones) takes a record of its own.
    static thread_local Tape spareTape;
    static thread_local bool spareInUse = false;
    std::optional<Tape> ownTape;
    Tape* taken = &spareTape;
    if (spareInUse) taken = &ownTape.emplace();
    struct Hold {
        bool* inUse;
        ~Hold() {
            if (inUse != nullptr) *inUse = false;
        }
    } hold{taken == &spareTape ? &spareInUse : nullptr};
    if (hold.inUse != nullptr) spareInUse = true;
    Tape& tape = *taken;
    tape.Clear();
    try {
        TapeWriter writer(tape);
        writer.BeginObject();
        from.VisitFields(writer);
        writer.EndObject();
    } catch (const TapeMismatch&) {
        return false;
    }
    try {
        TapeReader reader(tape, mapRef);
        reader.BeginObject();
        to.VisitFields(reader);
        reader.EndObject();
    } catch (const TapeMismatch&) {
        return false;
    }
    return true;
}

}  // namespace detail

std::string FloatText(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace engine
