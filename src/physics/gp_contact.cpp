/*
 * Carries contact calls across to the plug-in's plain functions, passing the stored handle each
 * time, so friction, enabled state and the rest live in the native contact and not in the record.
 * That is why even the setters are const. The handle goes on without a null test, so a
 * default-constructed record must not make these calls.
 */
#include "physics/gp_contact.h"

#include "physics/native/native_box2d.h"

engine::Vector3 GPWorldManifold::GetMidPoint(float height) const {
    NativeVec2 m = rawPointA;
    // Points (2, 4) and (6, 8) average to (4, 6), returned as game x = 6, z = 4. With any other
    // count the first point is used, since the second may not be filled.
    if (pointCount == 2)
        m = NativeVec2{(rawPointA.x + rawPointB.x) / 2.0f, (rawPointA.y + rawPointB.y) / 2.0f};
    return {m.y, height, m.x};
}

bool GPContact::IsTouching() const {
    return ::Contact_IsTouching(contactPtr);
}
void GPContact::SetEnabled(bool enabled) const {
    ::Contact_SetEnabled(contactPtr, enabled);
}
bool GPContact::IsEnabled() const {
    return ::Contact_IsEnabled(contactPtr);
}
NpContact* GPContact::GetNext() const {
    // Returns a bare handle: wrapping it in a GPContact leaves colliderA and colliderB null.
    return ::Contact_GetNext(contactPtr);
}
GPWorldManifold GPContact::GetWorldManifold() const {
    // The plug-in fills the fields through pointers, and the copy returned stays readable after
    // the handle expires.
    GPWorldManifold m;
    ::Contact_GetWorldManifold(contactPtr, &m.pointCount, &m.rawNormal, &m.rawPointA, &m.rawPointB,
                               &m.separationA, &m.separationB);
    return m;
}
NpFixture* GPContact::GetFixtureA() const {
    return ::Contact_GetFixtureA(contactPtr);
}
NpFixture* GPContact::GetFixtureB() const {
    return ::Contact_GetFixtureB(contactPtr);
}
int32_t GPContact::GetUserDataA() const {
    return ::Contact_GetUserDataA(contactPtr);
}
int32_t GPContact::GetUserDataB() const {
    return ::Contact_GetUserDataB(contactPtr);
}
int32_t GPContact::GetChildIndexA() const {
    return ::Contact_GetChildIndexA(contactPtr);
}
int32_t GPContact::GetChildIndexB() const {
    return ::Contact_GetChildIndexB(contactPtr);
}
void GPContact::SetFriction(float friction) const {
    ::Contact_SetFriction(contactPtr, friction);
}
float GPContact::GetFriction() const {
    return ::Contact_GetFriction(contactPtr);
}
void GPContact::ResetFriction() const {
    ::Contact_ResetFriction(contactPtr);
}
void GPContact::SetRestitution(float restitution) const {
    ::Contact_SetRestitution(contactPtr, restitution);
}
float GPContact::GetRestitution() const {
    return ::Contact_GetRestitution(contactPtr);
}
void GPContact::ResetRestitution() const {
    ::Contact_ResetRestitution(contactPtr);
}
void GPContact::SetTangentSpeed(float speed) const {
    ::Contact_SetTangentSpeed(contactPtr, speed);
}
float GPContact::GetTangentSpeed() const {
    return ::Contact_GetTangentSpeed(contactPtr);
}
