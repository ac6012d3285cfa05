/* The physics plug-in: a flat C interface over Box2D 2.4. No exception leaves any of these
   functions; callbacks arrive synchronously inside the call that causes them. Inside any callback
   of a world (contacts, should-collide, queries, ray casts, debug drawing, and the end-contact
   callbacks raised by DestroyBody or DestroyShape) fixture creation and destruction, filter
   changes, body destruction and body placement are queued and applied, in request order, when the
   outermost call on the world returns (for Step: when Box2D unlocks the world). Requests aimed at
   a body or fixture whose destruction has been carried out are dropped. A destroyed fixture's
   handle stays valid until that call returns; a destroyed body's handle only inside the callbacks
   its own destruction raises, and for DestroyBody, which ignores it until the call returns. */
#ifndef FRAY_NATIVE_PLUGIN_NATIVE_BOX2D_H
#define FRAY_NATIVE_PLUGIN_NATIVE_BOX2D_H

#include "native/plugin/native_trig.h"
#include "native/plugin/native_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Log bridge: the plug-in reports its own errors through these. */
void SetDebugLog(NpLogCallback callback);
void SetDebugLogWarning(NpLogCallback callback);
void SetDebugLogError(NpLogCallback callback);

/* World. */
/// Makes a world; null on failure.
NpWorld* CreateWorld(NativeVec2 gravity);
void SetGravity(NpWorld* world, NativeVec2 gravity);
/// Steps the world; contact callbacks run inside, queued changes are applied before it returns.
void Step(NpWorld* world, float timeStep, int32_t velocityIterations, int32_t positionIterations);
/// Releases the world with all its bodies and fixtures; no callback is raised. Called from one of
/// the world's callbacks, it raises no further callback and frees the world, with everything
/// queued, when the outermost call on the world returns.
void DestroyWorld(NpWorld* world);
/// True while the world steps (Box2D refuses structural changes then).
bool IsWorldLocked(NpWorld* world);
/// Number of bodies, for diagnostics.
int32_t GetBodyCount(NpWorld* world);
/// Installs the listener object; SetContactListener only swaps the callbacks.
void CreateContactListener(NpWorld* world);
void SetContactListener(NpWorld* world, NpContactCallback begin, NpContactCallback end,
                        NpPreSolveCallback preSolve, NpPostSolveCallback postSolve);
/// Installs the filter object; pairs failing group, category and mask never reach shouldCollide.
void CreateContactFilter(NpWorld* world);
void SetContactFilter(NpWorld* world, NpShouldCollideCallback shouldCollide);

/* Bodies. */
/// Null when the world is stepping or the definition is invalid.
NpBody* CreateBody(NpWorld* world, BodyDef def);
/// A second request for the same body before the world settles is ignored.
void DestroyBody(NpWorld* world, NpBody* body);
NativeVec2 GetPosition(NpBody* body);
void SetPosition(NpBody* body, NativeVec2 position);
float GetAngle(NpBody* body);
void SetAngle(NpBody* body, float angle);
void SetTransform(NpBody* body, NativeVec2 position, float angle);
NativeVec2 GetLinearVelocity(NpBody* body);
void SetLinearVelocity(NpBody* body, NativeVec2 velocity);
float GetAngularVelocity(NpBody* body);
void SetAngularVelocity(NpBody* body, float velocity);
void SetLinearDamping(NpBody* body, float damping);
void SetAngularDamping(NpBody* body, float damping);
void SetBullet(NpBody* body, bool bullet);
void SetFixedRotation(NpBody* body, bool fixedRotation);
void SetAwake(NpBody* body, bool awake);
void ApplyLinearImpulse(NpBody* body, NativeVec2 impulse, NativeVec2 point);
void ApplyForce(NpBody* body, NativeVec2 force, NativeVec2 point);

/* Fixtures; null on invalid geometry or on a body whose destruction is requested (the reason goes
   to the error log). */
NpFixture* AddBoxFixture(NpBody* body, float halfX, float halfY, NativeVec2 center, float angle,
                         ShapeDef def);
NpFixture* AddCircleFixture(NpBody* body, float radius, NativeVec2 center, ShapeDef def);
/// 3 to MAX_POLYGON_VERTICES_COUNT points of a convex polygon (any winding).
NpFixture* AddPolygonFixture(NpBody* body, const NativeVec2* vertices, int32_t count, ShapeDef def);
/// At least 2 points (3 for a loop); consecutive points must be apart.
NpFixture* AddChainFixture(NpBody* body, const NativeVec2* vertices, int32_t count, bool loop, ShapeDef def);
void DestroyShape(NpFixture* fixture);
void SetFilterData(NpFixture* fixture, int32_t categoryBits, int32_t maskBits, int32_t groupIndex);
void SetSensor(NpFixture* fixture, bool sensor);
void SetRestitution(NpFixture* fixture, float restitution);
void SetFriction(NpFixture* fixture, float friction);
/// Re-evaluates the filter of every contact of the fixture at the next step.
void Refilter(NpFixture* fixture);
int32_t GetFixtureUserData(NpFixture* fixture);

/* Free shapes for queries. */
NpShape* CreateBoxShape(float halfX, float halfY, NativeVec2 center, float angle);
NpShape* CreateCircleShape(float radius, NativeVec2 center);
NpShape* CreatePolygonShape(const NativeVec2* vertices, int32_t count);
/// Released from a callback of a query that uses it, the shape lives until that query returns.
void ReleaseShape(NpShape* shape);
/// Reports, once each, the fixtures whose category shares a bit with maskBits and that overlap
/// the shape placed at (position, angle). True when any was reported.
bool QueryShape(NpWorld* world, NpShape* shape, int32_t childIndex, NativeVec2 position, float angle,
                int32_t maskBits, NpQueryCallback callback);
/// Casts the segment; a zero-length segment reports nothing. A polygon of 9 or 10 vertices is met
/// once, on its outer surface, like any other polygon.
void RayCast(NpWorld* world, NativeVec2 point1, NativeVec2 point2, NpRayCastCallback callback);
/// RayCast that reports only the fixtures whose category shares a bit with maskBits: what RayCast
/// reports, in the same order, with the others left out (a fixture left out never clips the ray),
/// without testing their shapes.
void RayCastMasked(NpWorld* world, NativeVec2 point1, NativeVec2 point2, int32_t maskBits,
                   NpRayCastCallback callback);

/// Whether the segment meets a fixture whose category shares a bit with maskBits and that the
/// callback accepts by answering 0 (any other answer passes it over). Fixtures are offered in no
/// particular order and the segment is never clipped, so this serves only questions whose answer
/// does not depend on the order of the hits ("is the view blocked?"); the answer is the one a
/// masked cast stopped by the same callback gives. A zero-length segment meets nothing.
bool RayCastAny(NpWorld* world, NativeVec2 point1, NativeVec2 point2, int32_t maskBits,
                NpRayCastCallback callback);

/* Contacts; the handle is valid only inside the callback that delivered it. */
bool Contact_IsTouching(NpContact* contact);
void Contact_SetEnabled(NpContact* contact, bool enabled);
bool Contact_IsEnabled(NpContact* contact);
NpContact* Contact_GetNext(NpContact* contact);
void Contact_GetWorldManifold(NpContact* contact, int32_t* pointCount, NativeVec2* normal, NativeVec2* pointA,
                              NativeVec2* pointB, float* separationA, float* separationB);
NpFixture* Contact_GetFixtureA(NpContact* contact);
NpFixture* Contact_GetFixtureB(NpContact* contact);
int32_t Contact_GetUserDataA(NpContact* contact);
int32_t Contact_GetUserDataB(NpContact* contact);
int32_t Contact_GetChildIndexA(NpContact* contact);
int32_t Contact_GetChildIndexB(NpContact* contact);
void Contact_SetFriction(NpContact* contact, float friction);
float Contact_GetFriction(NpContact* contact);
void Contact_ResetFriction(NpContact* contact);
void Contact_SetRestitution(NpContact* contact, float restitution);
float Contact_GetRestitution(NpContact* contact);
void Contact_ResetRestitution(NpContact* contact);
void Contact_SetTangentSpeed(NpContact* contact, float speed);
float Contact_GetTangentSpeed(NpContact* contact);

/* Debug drawing. flags are Box2D's b2Draw flags (shape 0x1, joint 0x2, aabb 0x4, pair 0x8,
   centre of mass 0x10). */
void InitDebugDraw(uint32_t flags, NpDrawBeginCallback begin, NpDrawEndCallback end,
                   NpDrawVertexCallback vertex, NpDrawColorCallback color, NpDrawTextCallback text);
/// Draws with the callbacks registered when it starts; InitDebugDraw from a draw callback applies
/// to the next drawing.
void DrawDebugData(NpWorld* world);

#ifdef __cplusplus
}
#endif

#endif
