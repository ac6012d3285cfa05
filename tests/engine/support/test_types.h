// Authored test classes registered in the type registry: a component with one field of each kind,
// a small family of polymorphic value sources, and a data asset.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/asset.h"
#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/node.h"
#include "engine/support/engine_fixture.h"

namespace enginetest {

// Slow is 1 and Fast is 5, so a value cannot double as an index into the three names.
enum class Mode { Off, Slow, Fast = 5 };
FRAY_ENUM(Mode, {Mode::Off, "Off"}, {Mode::Slow, "Slow"}, {Mode::Fast, "Fast"});

// Abstract and left unregistered: the registry tests expect a lookup of this base to find nothing.
struct Source : engine::Authored {
    virtual float Get() const = 0;
};
struct ConstSource : Source {
    float value = 0.0f;
    float Get() const override { return value; }
    void VisitFields(engine::FieldVisitor& v) override { v.Field("value", value); }
};
// Sums its parts recursively, a null part counting as 0: parts of 1.5, null and a nested sum of 2
// give 3.5. The parts must not form a cycle, or Get would never return.
struct SumSource : Source {
    std::vector<std::shared_ptr<Source>> parts;
    float Get() const override {
        float s = 0.0f;
        for (auto& p : parts) s += p ? p->Get() : 0.0f;
        return s;
    }
    void VisitFields(engine::FieldVisitor& v) override { v.Field("parts", parts); }
};
/// Registered, but not a Source.
struct Unrelated : engine::Authored {};

// A plain value without the Authored base, so its VisitFields is not virtual and must be called on
// the exact type.
struct Range {
    float min = 0.0f, max = 1.0f;
    void VisitFields(engine::FieldVisitor& v) {
        v.Field("min", min);
        v.Field("max", max);
    }
};

// One member for each kind of field the visitor has to handle: numbers, text, engine values, an
// enum, a list, a nested struct, a polymorphic pointer and references. A new member takes part
// only once it is also listed in VisitFields.
class Probe : public Tracer {
public:
    int count = 0;
    float speed = 1.0f;
    std::string label;
    engine::Vector3 offset;
    engine::Quaternion turn;
    engine::Color tint = engine::Color::white();
    Mode mode = Mode::Off;
    std::vector<int> list;
    Range range;
    std::shared_ptr<Source> source;
    engine::Ref<engine::Node> target;
    engine::Ref<Probe> peer;
    engine::AnimationCurve curve;
    // Narrower than int: it holds -32768 to 32767, so a value that fits `count` may not fit here.
    std::int16_t small = 0;

    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("count", count);
        v.Field("speed", speed);
        v.Field("label", label);
        v.Field("offset", offset);
        v.Field("turn", turn);
        v.Field("tint", tint);
        v.Field("mode", mode);
        v.Field("list", list);
        v.Field("range", range);
        v.Field("source", source);
        v.Field("target", target);
        v.Field("peer", peer);
        v.Field("curve", curve);
        v.Field("small", small);
    }
    // Zero passes and -1 throws, which gives tests a component whose authored data can be refused.
    void OnValidate() override {
        if (count < 0) throw engine::ArgumentException("count must not be negative");
    }
};

/// A component class that is not registered (cannot be cloned).
class Unregistered : public engine::Component {};

// The data asset counterpart of Probe: a text, a list of floats and a node reference, visited by
// the same scheme.
class Settings : public engine::Asset {
public:
    std::string title;
    std::vector<float> levels;
    engine::Ref<engine::Node> prefab;
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("title", title);
        v.Field("levels", levels);
        v.Field("prefab", prefab);
    }
};

/// Data folder of the engine tests (tests/engine/data).
std::string DataDir();

}  // namespace enginetest
