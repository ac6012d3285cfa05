// Helpers for plug-in tests: definitions of common bodies and shapes, and contact callbacks that
// forward to std::function handlers, so a test can script what a callback does with its own locals.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "native/plugin/native_box2d.h"

namespace plugin_test {

inline ShapeDef Shape(int32_t id, int32_t category = 1, int32_t mask = -1) {
    ShapeDef d{};
    d.density = 1.0f;
    d.categoryBits = category;
    d.maskBits = mask;
    d.userData = id;
    return d;
}

inline BodyDef BodyAt(uint8_t type, float x, float y) {
    BodyDef d{};
    d.type = type;
    d.position = {x, y};
    d.allowSleep = 1;
    d.awake = 1;
    d.active = 1;
    return d;
}

using ContactHandler = std::function<void(NpContact*, NpFixture*, NpFixture*, int32_t, int32_t)>;
using FilterHandler = std::function<bool(NpFixture*, NpFixture*, int32_t, int32_t)>;

// One scripted listener for the whole process: plain C callbacks cannot carry state.
struct Script {
    ContactHandler onBegin;
    ContactHandler onEnd;
    FilterHandler onShouldCollide;
    std::vector<std::string> errors;

    static Script*& Current() {
        static Script* current = nullptr;
        return current;
    }

    // Installs the trampolines on a world; handlers left empty do nothing.
    void Attach(NpWorld* world) {
        Current() = this;
        SetDebugLogError([](const char* m) {
            if (Current()) Current()->errors.push_back(m);
        });
        CreateContactListener(world);
        SetContactListener(
            world,
            [](NpContact* c, NpFixture* a, NpFixture* b, int32_t ua, int32_t ub) {
                if (Current() && Current()->onBegin) Current()->onBegin(c, a, b, ua, ub);
            },
            [](NpContact* c, NpFixture* a, NpFixture* b, int32_t ua, int32_t ub) {
                if (Current() && Current()->onEnd) Current()->onEnd(c, a, b, ua, ub);
            },
            nullptr, nullptr);
        CreateContactFilter(world);
        SetContactFilter(world, [](NpFixture* a, NpFixture* b, int32_t ua, int32_t ub) {
            if (Current() && Current()->onShouldCollide) return Current()->onShouldCollide(a, b, ua, ub);
            return true;
        });
    }
    void Detach() {
        SetDebugLogError(nullptr);
        Current() = nullptr;
    }
};

// The collider id of the other side of a contact callback.
inline int32_t Other(int32_t self, int32_t a, int32_t b) {
    return a == self ? b : a;
}

}  // namespace plugin_test
