/*
 * Each value a unit hands over is mixed into m_hash first and then, when m_dump is set, turned
 * into text and appended to the dump by Record. BeginUnit has to come before a unit's fields,
 * because Record stamps every entry with the id and name it stored. Enter, EnterIndex and Leave
 * keep m_path, from which Record builds the field's path. Field names never reach the hash, which
 * depends only on the mixed words and their order. FindFirstStateDifference then compares two
 * finished dumps entry by entry.
 */
#include "match/unit_state_visitor.h"

#include <bit>
#include <charconv>
#include <system_error>

#include "engine/exception.h"
#include "units/logic_unit.h"
#include "variables/cast_cache.h"

namespace {

// Without a precision argument, to_chars writes the shortest text that reads back as the same
// float, such as 0.1. That fits well within 32 characters, so the error code is not tested. No
// terminator is written, hence the end taken from result.ptr.
std::string FloatText(float v) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof(text), v);
    return std::string(text, result.ptr);
}

std::string DoubleText(double v) {
    char text[40];
    const auto result = std::to_chars(text, text + sizeof(text), v);
    return std::string(text, result.ptr);
}

std::string Join(std::initializer_list<float> values) {
    std::string text = "(";
    bool first = true;
    for (float v : values) {
        if (!first) text += ", ";
        text += FloatText(v);
        first = false;
    }
    return text + ")";
}

std::string Describe(const StateField& f) {
    return "unit " + std::to_string(f.unitId) + " (" + f.unitName + ") " + f.field;
}

}  // namespace

void StateVisitor::BeginUnit(std::uint16_t id, std::string_view name) {
    m_unitId = id;
    // The id is hashed but the name is not, so a renamed unit keeps its hash.
    Mix(id);
    if (m_dump == nullptr) return;
    m_unitName = std::string(name);
    // Drops whatever path the previous unit left behind, so that it cannot prefix this unit's
    // fields.
    m_path.clear();
}

// The hash walk runs at every report over thousands of fields: the entry points test for a dump
// and leave the text work to out-of-line helpers, so that a hash-only visit costs a test and a mix.

bool StateVisitor::Enter(std::string_view name) {
    if (m_dump != nullptr) [[unlikely]]
        PushName(name);
    return true;
}

void StateVisitor::EnterIndex(std::size_t index) {
    if (m_dump != nullptr) [[unlikely]]
        PushIndex(index);
}

void StateVisitor::Leave() {
    // The empty test matters because pop_back on an empty vector is undefined behaviour.
    if (m_dump != nullptr && !m_path.empty()) [[unlikely]]
        PopName();
}

void StateVisitor::PushName(std::string_view name) {
    m_path.emplace_back(name);
}

void StateVisitor::PushIndex(std::size_t index) {
    m_path.push_back("[" + std::to_string(index) + "]");
}

void StateVisitor::PopName() {
    m_path.pop_back();
}

std::size_t StateVisitor::ListSize(std::size_t size) {
    // Hashing the length keeps neighbouring lists apart: [1, 2] [3] and [1] [2, 3] would otherwise
    // mix the same words.
    Mix(size);
    return size;
}

void StateVisitor::Leaf(bool& v) {
    Mix(v ? 1u : 0u);
    if (m_dump != nullptr) [[unlikely]]
        RecordBool(v);
}

void StateVisitor::Leaf(std::int32_t& v) {
    // Going through uint32 zero-extends: -1 mixes as 0xffffffff here but as 64 one bits in the
    // int64 overload, so widening a field's type changes the hash of negative values.
    Mix(static_cast<std::uint32_t>(v));
    if (m_dump != nullptr) [[unlikely]]
        RecordInt(v);
}

void StateVisitor::Leaf(std::int64_t& v) {
    Mix(static_cast<std::uint64_t>(v));
    if (m_dump != nullptr) [[unlikely]]
        RecordInt(v);
}

void StateVisitor::Leaf(std::uint32_t& v) {
    Mix(v);
    if (m_dump != nullptr) [[unlikely]]
        RecordUnsigned(v);
}

void StateVisitor::Leaf(std::uint64_t& v) {
    Mix(v);
    if (m_dump != nullptr) [[unlikely]]
        RecordUnsigned(v);
}

void StateVisitor::Leaf(float& v) {
    MixFloat(v);
    if (m_dump != nullptr) [[unlikely]]
        RecordFloat(v);
}

void StateVisitor::Leaf(double& v) {
    Mix(std::bit_cast<std::uint64_t>(v));
    if (m_dump != nullptr) Record(DoubleText(v));
}

void StateVisitor::Leaf(std::string& v) {
    Mix(v.size());
    // Read as unsigned char, bytes from 0x80 up mix as the same word whether or not the platform's
    // char is signed.
    for (unsigned char c : v) Mix(c);
    if (m_dump != nullptr) [[unlikely]]
        RecordQuoted(v);
}

void StateVisitor::Leaf(engine::Vector2& v) {
    MixFloat(v.x);
    MixFloat(v.y);
    if (m_dump != nullptr) [[unlikely]]
        RecordFloats(v.x, v.y);
}

void StateVisitor::Leaf(engine::Vector3& v) {
    MixFloat(v.x);
    MixFloat(v.y);
    MixFloat(v.z);
    if (m_dump != nullptr) [[unlikely]]
        RecordFloats(v.x, v.y, v.z);
}

void StateVisitor::Leaf(engine::Vector4& v) {
    for (float f : {v.x, v.y, v.z, v.w}) MixFloat(f);
    if (m_dump != nullptr) Record(Join({v.x, v.y, v.z, v.w}));
}

void StateVisitor::Leaf(engine::Quaternion& v) {
    for (float f : {v.x, v.y, v.z, v.w}) MixFloat(f);
    if (m_dump != nullptr) Record(Join({v.x, v.y, v.z, v.w}));
}

void StateVisitor::Leaf(engine::Color& v) {
    for (float f : {v.r, v.g, v.b, v.a}) MixFloat(f);
    if (m_dump != nullptr) Record(Join({v.r, v.g, v.b, v.a}));
}

void StateVisitor::Leaf(engine::Rect& v) {
    for (float f : {v.x, v.y, v.width, v.height}) MixFloat(f);
    if (m_dump != nullptr) Record(Join({v.x, v.y, v.width, v.height}));
}

void StateVisitor::Leaf(engine::AnimationCurve& v) {
    // The key count takes a mix step even for an empty curve. The dump gets a single entry for the
    // whole curve, with the keys back to back, as in [(0, 1, 0, 0)(1, 2, 0, 0)].
    Mix(v.keys().size());
    std::string text;
    for (const engine::Keyframe& key : v.keys()) {
        for (float f : {key.time, key.value, key.inTangent, key.outTangent}) MixFloat(f);
        if (m_dump != nullptr) text += Join({key.time, key.value, key.inTangent, key.outTangent});
    }
    if (m_dump != nullptr) Record("[" + text + "]");
}

void StateVisitor::EnumLeaf(std::int64_t& value, std::span<const engine::EnumName> names, std::string_view) {
    // The hash takes the number, so renaming an enumerator leaves it alone. The dump shows the
    // first name listed for the value, or the number when none matches.
    Mix(static_cast<std::uint64_t>(value));
    if (m_dump == nullptr) return;
    for (const engine::EnumName& n : names) {
        if (n.value == value) {
            Record(n.name);
            return;
        }
    }
    if (m_dump != nullptr) Record(std::to_string(value));
}

void StateVisitor::RefLeaf(const engine::RefSlot& slot) {
    // An unset getter counts as no target. All targets that are not a LogicUnit share one key, so
    // swapping one for another does not show in the hash.
    engine::Object* target = slot.get ? slot.get() : nullptr;
    std::int64_t key = -1;
    if (target != nullptr) {
        const auto* unit = variables::CachedDynamicCast<LogicUnit>(target);
        key = unit != nullptr ? unit->id : 0;
    }
    Mix(static_cast<std::uint64_t>(key));
    if (m_dump != nullptr) [[unlikely]]
        RecordRef(key);
}

void StateVisitor::WriteNull() {
    Mix(0x6e756c6cu);
    if (m_dump != nullptr) Record("null");
}

void StateVisitor::WriteTypeName(const std::string& name) {
    // Type names go into the hash alone; the dump gets no entry for them.
    Mix(name.size());
    for (unsigned char c : name) Mix(c);
}

void StateVisitor::Fail(const std::string& message) {
    throw engine::InvalidOperationException("state visit: " + message);
}

// For a given word the step is reversible, as the multiplier is odd, so two walks that differ in
// exactly one word always end with different hashes.
void StateVisitor::Mix(std::uint64_t word) {
    // One multiply-xorshift step per value: fast, and every bit of the word reaches the hash.
    m_hash = (m_hash ^ word) * 0x9e3779b97f4a7c15ull;
    // Multiplication carries only upwards; this shift brings the high bits back down to the low
    // ones.
    m_hash ^= m_hash >> 29;
}

void StateVisitor::MixFloat(float v) {
    // Mixes the bit pattern, not the numeric value: 0.0f and -0.0f compare equal but hash
    // differently.
    Mix(std::bit_cast<std::uint32_t>(v));
}

void StateVisitor::RecordBool(bool v) {
    Record(v ? "true" : "false");
}

void StateVisitor::RecordInt(std::int64_t v) {
    Record(std::to_string(v));
}

void StateVisitor::RecordUnsigned(std::uint64_t v) {
    Record(std::to_string(v));
}

void StateVisitor::RecordFloat(float v) {
    Record(FloatText(v));
}

void StateVisitor::RecordFloats(float x, float y) {
    Record(Join({x, y}));
}

void StateVisitor::RecordFloats(float x, float y, float z) {
    Record(Join({x, y, z}));
}

void StateVisitor::RecordQuoted(const std::string& v) {
    Record("\"" + v + "\"");
}

void StateVisitor::RecordRef(std::int64_t key) {
    Record(key < 0 ? "none" : "unit " + std::to_string(key));
}

void StateVisitor::Record(std::string value) {
    if (m_dump == nullptr) return;
    std::string field;
    for (const std::string& part : m_path) {
        // Indices attach without a dot: "items", "[3]", "count" become items[3].count.
        if (!field.empty() && part.front() != '[') field += '.';
        field += part;
    }
    m_dump->push_back(StateField{m_unitId, m_unitName, std::move(field), std::move(value)});
}

std::optional<std::string> FindFirstStateDifference(const StateDump& first, const StateDump& second) {
    const std::size_t common = std::min(first.size(), second.size());
    for (std::size_t i = 0; i < common; ++i) {
        const StateField& a = first[i];
        const StateField& b = second[i];
        if (a == b) continue;
        // With unit and field equal, the two values can be set side by side. Otherwise the walks
        // have parted and later entries no longer line up, so the search stops at this pair.
        if (a.unitId == b.unitId && a.field == b.field) return Describe(a) + ": " + a.value + " / " + b.value;
        return Describe(a) + " / " + Describe(b) + ": the units or fields differ from here";
    }
    // Reached only when the shared entries all agree. With sizes 5 and 7, common is 5 and
    // second[5] is the entry reported.
    if (first.size() > common) return Describe(first[common]) + ": only in the first dump";
    if (second.size() > common) return Describe(second[common]) + ": only in the second dump";
    return std::nullopt;
}
