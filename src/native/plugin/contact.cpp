// Contact accessors; a contact handle is a Box2D contact, valid only inside its callback.
#include "native/plugin/detail/plugin_state.h"

namespace {

// Gives a host flat C access to a Box2D contact by casting the opaque handle back to b2Contact,
// with no copy or wrapper in between. Setters therefore change the live contact. A null handle is
// accepted throughout: setters do nothing and getters return false, zero or null. Fixtures come
// back as the plug-in's own records, found through np::InfoOf.
b2Contact* C(NpContact* contact) {
    return reinterpret_cast<b2Contact*>(contact);
}

}  // namespace

extern "C" {

bool Contact_IsTouching(NpContact* contact) {
    return contact && C(contact)->IsTouching();
}
void Contact_SetEnabled(NpContact* contact, bool enabled) {
    if (contact) C(contact)->SetEnabled(enabled);
}
bool Contact_IsEnabled(NpContact* contact) {
    return contact && C(contact)->IsEnabled();
}
// Null marks the end of Box2D's contact list as well as a null handle.
NpContact* Contact_GetNext(NpContact* contact) {
    return contact ? reinterpret_cast<NpContact*>(C(contact)->GetNext()) : nullptr;
}

// A null contact leaves the outputs unwritten; a null output pointer is skipped.
void Contact_GetWorldManifold(NpContact* contact, int32_t* pointCount, NativeVec2* normal, NativeVec2* pointA,
                              NativeVec2* pointB, float* separationA, float* separationB) {
    if (contact == nullptr) return;
    // Box2D leaves the record untouched for a manifold without points (an ending contact, a
    // sensor), and its vectors do not initialise themselves.
    b2WorldManifold wm;
    wm.normal.SetZero();
    C(contact)->GetWorldManifold(&wm);
    const int32 count = C(contact)->GetManifold()->pointCount;
    if (pointCount) *pointCount = count;
    if (normal) *normal = np::ToNative(wm.normal);
    // A and B here number the manifold's points, not the fixtures. With count 1, pointA and
    // separationA are real while pointB and separationB become zero.
    if (pointA) *pointA = count > 0 ? np::ToNative(wm.points[0]) : NativeVec2{0.0f, 0.0f};
    if (pointB) *pointB = count > 1 ? np::ToNative(wm.points[1]) : NativeVec2{0.0f, 0.0f};
    if (separationA) *separationA = count > 0 ? wm.separations[0] : 0.0f;
    if (separationB) *separationB = count > 1 ? wm.separations[1] : 0.0f;
}

NpFixture* Contact_GetFixtureA(NpContact* contact) {
    return contact ? np::InfoOf(C(contact)->GetFixtureA()) : nullptr;
}
NpFixture* Contact_GetFixtureB(NpContact* contact) {
    return contact ? np::InfoOf(C(contact)->GetFixtureB()) : nullptr;
}
// Zero can also be a stored value, so it does not prove the handle was null.
int32_t Contact_GetUserDataA(NpContact* contact) {
    return contact ? np::InfoOf(C(contact)->GetFixtureA())->userData : 0;
}
int32_t Contact_GetUserDataB(NpContact* contact) {
    return contact ? np::InfoOf(C(contact)->GetFixtureB())->userData : 0;
}
// For a chain shape this is the edge index; circles and polygons have just child 0.
int32_t Contact_GetChildIndexA(NpContact* contact) {
    return contact ? C(contact)->GetChildIndexA() : 0;
}
int32_t Contact_GetChildIndexB(NpContact* contact) {
    return contact ? C(contact)->GetChildIndexB() : 0;
}
void Contact_SetFriction(NpContact* contact, float friction) {
    if (contact) C(contact)->SetFriction(friction);
}
float Contact_GetFriction(NpContact* contact) {
    return contact ? C(contact)->GetFriction() : 0.0f;
}
// Box2D mixes the fixtures' frictions again as sqrt(a * b): 0.4 and 0.9 give 0.6.
void Contact_ResetFriction(NpContact* contact) {
    if (contact) C(contact)->ResetFriction();
}
void Contact_SetRestitution(NpContact* contact, float restitution) {
    if (contact) C(contact)->SetRestitution(restitution);
}
float Contact_GetRestitution(NpContact* contact) {
    return contact ? C(contact)->GetRestitution() : 0.0f;
}
// Restitution mixes by the larger value instead: 0.2 and 0.5 give 0.5.
void Contact_ResetRestitution(NpContact* contact) {
    if (contact) C(contact)->ResetRestitution();
}
void Contact_SetTangentSpeed(NpContact* contact, float speed) {
    if (contact) C(contact)->SetTangentSpeed(speed);
}
float Contact_GetTangentSpeed(NpContact* contact) {
    return contact ? C(contact)->GetTangentSpeed() : 0.0f;
}

}  // extern "C"
