// The binding of the physics plug-in: body types, and the static events that the plug-in's
// contact callbacks are routed to. The plug-in's C functions themselves are called directly
// (native/plugin/native_box2d.h); they are linked in, so no entry point can be missing at run time.
#pragma once

#include <cstdint>

#include "native/plugin/native_box2d.h"

namespace NativeBox2D {

enum class BodyType : uint8_t { STATIC_BODY = 0, KINEMATIC_BODY = 1, DYNAMIC_BODY = 2 };

class API {
public:
    static constexpr int32_t MAX_POLYGON_VERTICES_COUNT = ::MAX_POLYGON_VERTICES_COUNT;

    using ContactHandler = void (*)(NpContact* contact, NpFixture* fixtureA, NpFixture* fixtureB,
                                    int32_t userDataA, int32_t userDataB);
    using PreSolveHandler = void (*)(NpContact* contact, int32_t userDataA, int32_t userDataB,
                                     const void* oldManifold);
    using PostSolveHandler = void (*)(NpContact* contact, int32_t userDataA, int32_t userDataB,
                                      const void* impulse);
    using ShouldCollideHandler = bool (*)(NpFixture* fixtureA, NpFixture* fixtureB, int32_t userDataA,
                                          int32_t userDataB);

    // The static events; one subscriber each (the physics world), none means the callback is dropped
    // (should-collide answers true). The plug-in calls the subscribers directly: a world's listener
    // and filter take the handlers subscribed when they are made, so subscribe first. The plug-in
    // guards every callback, so a throwing handler cannot unwind through Box2D.
    static inline ContactHandler OnBeginContact = nullptr;
    static inline ContactHandler OnEndContact = nullptr;
    static inline PreSolveHandler OnPreSolve = nullptr;
    static inline PostSolveHandler OnPostSolve = nullptr;
    static inline ShouldCollideHandler OnShouldCollide = nullptr;

    /// Registers the log bridge once; every function below calls it first.
    static void Init();

    static NpWorld* CreateWorld(NativeVec2 gravity);
    /// The contact listener, calling the contact handlers subscribed now.
    static void CreateContactListener(NpWorld* world);
    /// The contact filter, calling the should-collide handler subscribed now.
    static void CreateContactFilter(NpWorld* world);
};

}  // namespace NativeBox2D
