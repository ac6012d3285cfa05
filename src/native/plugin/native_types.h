/* Handles and records of the physics plug-in's C interface. Plane coordinates are the native
   (x, y); angles are radians. */
#ifndef FRAY_NATIVE_PLUGIN_NATIVE_TYPES_H
#define FRAY_NATIVE_PLUGIN_NATIVE_TYPES_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque handles; a null pointer is "none". */
typedef struct NpWorld NpWorld;
typedef struct NpBody NpBody;
typedef struct NpFixture NpFixture;
typedef struct NpShape NpShape;
typedef struct NpContact NpContact;

typedef struct NativeVec2 {
    float x;
    float y;
} NativeVec2;

enum { STATIC_BODY = 0, KINEMATIC_BODY = 1, DYNAMIC_BODY = 2 };

/* Largest polygon the interface takes. Box2D 2.4 stops at 8; larger convex polygons are split
   into two pieces inside the plug-in and still behave as one fixture. */
enum { MAX_POLYGON_VERTICES_COUNT = 10 };

/* Passed by value: 52 bytes. */
typedef struct BodyDef {
    uint8_t type;
    uint8_t pad0[3];
    NativeVec2 position;
    float angle;
    NativeVec2 linearVelocity;
    float angularVelocity;
    float linearDamping;
    float angularDamping;
    uint8_t allowSleep;
    uint8_t awake;
    uint8_t fixedRotation;
    uint8_t bullet;
    uint8_t active;
    uint8_t pad1[3];
    int32_t userData; /* stored, never read back */
    float gravityScale;
} BodyDef;

/* Passed by value: 32 bytes. userData is the collider id that every callback reports. */
typedef struct ShapeDef {
    float density;
    float restitution;
    float friction;
    uint8_t sensor;
    uint8_t pad[3];
    int32_t categoryBits;
    int32_t maskBits;
    int32_t groupIndex;
    int32_t userData;
} ShapeDef;

#ifdef __cplusplus
static_assert(sizeof(BodyDef) == 52, "BodyDef crosses the interface as 52 bytes");
static_assert(sizeof(ShapeDef) == 32, "ShapeDef crosses the interface as 32 bytes");
#endif

/* Text callbacks of the log bridge. */
typedef void (*NpLogCallback)(const char* message);

/* Contact listener callbacks; every handle is valid only during the call. */
typedef void (*NpContactCallback)(NpContact* contact, NpFixture* fixtureA, NpFixture* fixtureB,
                                  int32_t userDataA, int32_t userDataB);
typedef void (*NpPreSolveCallback)(NpContact* contact, int32_t userDataA, int32_t userDataB,
                                   const void* oldManifold);
typedef void (*NpPostSolveCallback)(NpContact* contact, int32_t userDataA, int32_t userDataB,
                                    const void* impulse);
typedef bool (*NpShouldCollideCallback)(NpFixture* fixtureA, NpFixture* fixtureB, int32_t userDataA,
                                        int32_t userDataB);

/* Query callback: return false to stop. Ray-cast callback: -1 ignore, 0 stop, f clip, 1 go on. */
typedef bool (*NpQueryCallback)(NpFixture* fixture, int32_t userData);
typedef float (*NpRayCastCallback)(NpFixture* fixture, int32_t userData, NativeVec2 point, NativeVec2 normal,
                                   float fraction);

/* Debug draw callbacks. Modes: NP_DRAW_LINES (vertex pairs), NP_DRAW_TRIANGLES (vertex triples). */
enum { NP_DRAW_LINES = 1, NP_DRAW_TRIANGLES = 4 };
typedef void (*NpDrawBeginCallback)(int32_t mode);
typedef void (*NpDrawEndCallback)(void);
typedef void (*NpDrawVertexCallback)(float x, float y, float z);
typedef void (*NpDrawColorCallback)(float r, float g, float b, float a);
typedef void (*NpDrawTextCallback)(float x, float y, const char* text);

#ifdef __cplusplus
}
#endif

#endif
