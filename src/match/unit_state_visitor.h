// The one walk over the units' simulated state: every unit lists its fields once
// (LogicUnit::VisitSimulatedState), and this visitor folds them into a 64-bit hash and, when asked,
// into a readable dump, so that two runs that disagree can be told apart by the first unit and field
// that differ rather than only by the frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/field_visitor.h"

/// One field of one unit, as text.
struct StateField {
    std::uint16_t unitId = 0;
    std::string unitName;
    /// Path of the field inside the unit ("position", "buffs[2].time").
    std::string field;
    /// The value; floats with enough digits to tell every two values apart.
    std::string value;
    friend bool operator==(const StateField&, const StateField&) = default;
};
using StateDump = std::vector<StateField>;

class StateVisitor final : public engine::FieldVisitor {
public:
    /// Hashes only; with a dump, also appends one entry per field.
    explicit StateVisitor(StateDump* dump = nullptr) : m_dump(dump) { m_positionless = dump == nullptr; }

    /// Starts the fields of the next unit; its id is part of the hash.
    void BeginUnit(std::uint16_t id, std::string_view name);
    std::uint64_t hash() const { return m_hash; }

    bool reading() const override { return false; }
    bool Enter(std::string_view name) override;
    void EnterIndex(std::size_t index) override;
    void Leave() override;
    std::size_t ListSize(std::size_t size) override;
    void Leaf(bool& v) override;
    void Leaf(std::int32_t& v) override;
    void Leaf(std::int64_t& v) override;
    void Leaf(std::uint32_t& v) override;
    void Leaf(std::uint64_t& v) override;
    void Leaf(float& v) override;
    void Leaf(double& v) override;
    void Leaf(std::string& v) override;
    void Leaf(engine::Vector2& v) override;
    void Leaf(engine::Vector3& v) override;
    void Leaf(engine::Vector4& v) override;
    void Leaf(engine::Quaternion& v) override;
    void Leaf(engine::Color& v) override;
    void Leaf(engine::Rect& v) override;
    void Leaf(engine::AnimationCurve& v) override;
    void EnumLeaf(std::int64_t& value, std::span<const engine::EnumName> names,
                  std::string_view enumName) override;
    /// A reference counts by the registry id of the unit it names (0 for any other object, -1 for
    /// none), never by address.
    void RefLeaf(const engine::RefSlot& slot) override;
    void BeginObject() override {}
    void EndObject() override {}
    bool IsNull() override { return false; }
    void WriteNull() override;
    std::string ReadTypeName() override { return {}; }
    void WriteTypeName(const std::string& name) override;
    [[noreturn]] void Fail(const std::string& message) override;

private:
    void Mix(std::uint64_t word);
    void MixFloat(float v);
    // The dump's text, out of line: the hash-only walk never builds it.
    [[gnu::noinline]] void PushName(std::string_view name);
    [[gnu::noinline]] void PushIndex(std::size_t index);
    [[gnu::noinline]] void PopName();
    [[gnu::noinline]] void RecordBool(bool v);
    [[gnu::noinline]] void RecordInt(std::int64_t v);
    [[gnu::noinline]] void RecordUnsigned(std::uint64_t v);
    [[gnu::noinline]] void RecordFloat(float v);
    [[gnu::noinline]] void RecordFloats(float x, float y);
    [[gnu::noinline]] void RecordFloats(float x, float y, float z);
    [[gnu::noinline]] void RecordQuoted(const std::string& v);
    [[gnu::noinline]] void RecordRef(std::int64_t key);
    [[gnu::noinline]] void Record(std::string value);

    std::uint64_t m_hash = 0x6a09e667f3bcc909ull;
    StateDump* m_dump;
    std::uint16_t m_unitId = 0;
    std::string m_unitName;
    std::vector<std::string> m_path;  // kept only while dumping
};

/// The first difference between two dumps of the same frame, as one line: "unit 513 (Avril)
/// position: (1, 0, 2) / (1, 0, 2.5)", or the unit that only one side has; none when they agree.
std::optional<std::string> FindFirstStateDifference(const StateDump& first, const StateDump& second);
