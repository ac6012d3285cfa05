// The physics world of a battle scene: owns the native world, the id tables of bodies and
// colliders, steps inside the logic tick, runs the height axis and routes contacts.
#pragma once

#include <cstdint>
#include <functional>

#include "core/singleton_behaviour.h"
#include "physics/detail/slot_subset.h"
#include "physics/detail/slot_table.h"
#include "physics/gp_contact.h"

class GPBody;
class GPCollider;

class GPWorld : public SingletonBehaviour<GPWorld> {
public:
    /// Within this distance above the ground a body counts as standing on it.
    static constexpr float HEIGHT_EPSILON = 0.01f;
    /// True exactly while the native step runs, so during every contact callback.
    static inline bool stepping = false;

    using ShouldCollideCallback = std::function<bool(GPCollider* colliderA, GPCollider* colliderB)>;

    float gravity = -10.0f;
    int32_t velocityIterations = 10;
    int32_t positionIterations = 50;
    NpWorld* worldPtr = nullptr;
    physics_detail::SlotTable<GPBody> bodyIndex;
    physics_detail::SlotTable<GPCollider> colliderIndex;
    /// Optional extra test for colliding pairs; nothing installs one by default.
    ShouldCollideCallback onShouldCollideCallback;

    GPWorld() = default;
    ~GPWorld() override;

    /// The world instance while it is alive (the singleton's instance keeps naming a destroyed one).
    static GPWorld* live() { return s_live; }
    /// 0 without a world instance, else the interpolation factor of the current rendered frame.
    static float interpoScale();
    /// True when two vertical bands (centres hcA, hcB, heights hA, hB) overlap or touch.
    static bool TestColliderHeight(float hcA, float hcB, float hA, float hB) {
        const float d = hcA - hcB;
        return (d < 0.0f ? -d : d) <= (hA + hB) * 0.5f;
    }

    void Create();
    void Destroy();

    void RegisterBody(GPBody* body);
    void UnregisterBody(GPBody* body);
    void RegisterCollider(GPCollider* collider);
    void UnregisterCollider(GPCollider* collider);
    /// The live registered collider with this id, or nullptr.
    GPCollider* FindCollider(int32_t id) const;

    void Precall();
    void Step(float deltaTime);
    void OnSyncUpdate();

    void OnBeginContact(NpContact* contactPtr, NpFixture* fixtureA, NpFixture* fixtureB, int32_t userDataA,
                        int32_t userDataB);
    void OnEndContact(NpContact* contactPtr, NpFixture* fixtureA, NpFixture* fixtureB, int32_t userDataA,
                      int32_t userDataB);
    void OnPreSolve(NpContact* contactPtr, int32_t userDataA, int32_t userDataB, const void* oldManifold);
    void OnPostSolve(NpContact* contactPtr, int32_t userDataA, int32_t userDataB, const void* impulse);
    bool OnShouldCollide(NpFixture* fixtureA, NpFixture* fixtureB, int32_t userDataA, int32_t userDataB);

    float lastLogicTime() const { return m_lastLogicTime; }
    /// Authored: gravity and the two iteration counts.
    void VisitFields(engine::FieldVisitor& v) override;
    float currentLogicTime() const { return m_currentLogicTime; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // The two colliders a native callback names, each looked up once; empty when either is missing.
    struct ContactSides {
        GPCollider* a;
        GPCollider* b;
        explicit operator bool() const { return a != nullptr && b != nullptr; }
    };
    using SensorInform = void (GPCollider::*)(GPCollider* other);
    using ContactInform = void (GPCollider::*)(const GPContact& contact, GPCollider* other);

    ContactSides Resolve(int32_t userDataA, int32_t userDataB) const {
        return ContactSides{FindCollider(userDataA), FindCollider(userDataB)};
    }
    void RouteTouch(NpContact* contactPtr, int32_t userDataA, int32_t userDataB, SensorInform sensorInform,
                    ContactInform contactInform);
    // The step in progress (steps nest only when a handler calls Step). A handler inside it may
    // destroy this world: the native world is then released when the native step returns, and
    // the rest of the step is skipped.
    struct StepFrame {
        GPWorld* world;
        StepFrame* outer;
        bool nativeStepping = false;
        bool worldGone = false;
        NpWorld* releaseAfterStep = nullptr;
    };
    void HeightPass(float dt, const StepFrame& frame);
    void HeightStep(GPBody& body, float dt);
    void SubscribeTick();
    void UnsubscribeTick();

    /// The non-static bodies of bodyIndex in its slot order: the pre-call, height and interpolation
    /// passes walk only these. A body's type is taken when it registers (its native body is made
    /// with it then).
    physics_detail::SlotSubset<GPBody> m_movingBodies;

    int32_t m_nextBodyId = 1;
    int32_t m_nextColliderId = 1;
    float m_lastLogicTime = 0.0f;
    float m_currentLogicTime = 0.0f;
    float m_interpoScale = 0.0f;
    bool m_tickSubscribed = false;
    static inline GPWorld* s_live = nullptr;
    static inline StepFrame* s_step = nullptr;
};
