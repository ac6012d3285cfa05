// The contact record handed to contact, pre-solve and post-solve handlers, and the contact
// geometry it copies out of the plug-in. The native handle is valid only inside the callback.
#pragma once

#include <cstdint>

#include "engine/vector2.h"
#include "engine/vector3.h"
#include "native/plugin/native_types.h"

class GPCollider;

/// Contact geometry in the native plane (native (x, y) = game (z, x)); the accessors give game axes.
struct GPWorldManifold {
    int32_t pointCount = 0;
    NativeVec2 rawNormal{0.0f, 0.0f};
    NativeVec2 rawPointA{0.0f, 0.0f};
    NativeVec2 rawPointB{0.0f, 0.0f};
    float separationA = 0.0f;
    float separationB = 0.0f;

    /// Ground normal (x, z), pointing from A towards B.
    engine::Vector2 GetNormal() const { return {rawNormal.y, rawNormal.x}; }
    engine::Vector3 GetPointA(float height) const { return {rawPointA.y, height, rawPointA.x}; }
    engine::Vector3 GetPointB(float height) const { return {rawPointB.y, height, rawPointB.x}; }
    /// Midpoint of the two points when there are exactly two, else the first point.
    engine::Vector3 GetMidPoint(float height) const;
};

struct GPContact {
    GPCollider* colliderA = nullptr;
    GPCollider* colliderB = nullptr;
    NpContact* contactPtr = nullptr;

    GPContact() = default;
    explicit GPContact(NpContact* ptr) : contactPtr(ptr) {}

    bool IsTouching() const;
    void SetEnabled(bool enabled) const;
    bool IsEnabled() const;
    NpContact* GetNext() const;
    GPWorldManifold GetWorldManifold() const;
    NpFixture* GetFixtureA() const;
    NpFixture* GetFixtureB() const;
    int32_t GetUserDataA() const;
    int32_t GetUserDataB() const;
    int32_t GetChildIndexA() const;
    int32_t GetChildIndexB() const;
    void SetFriction(float friction) const;
    float GetFriction() const;
    void ResetFriction() const;
    void SetRestitution(float restitution) const;
    float GetRestitution() const;
    void ResetRestitution() const;
    void SetTangentSpeed(float speed) const;
    float GetTangentSpeed() const;
};
