// The physics body of one simulation object. From its logic start to its logic destruction it owns
// one native rigid body; it presents it in game axes ((x, z) ground plane, degrees) and keeps a
// height axis of its own that the world advances after every native step. Before the native body
// exists, and for the height always, it reads and writes the object's LogicTransform.
#pragma once

#include <cstdint>
#include <vector>

#include "core/logic_behaviour.h"
#include "core/logic_transform.h"
#include "engine/quaternion.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "physics/detail/local_event.h"
#include "physics/gp_contact.h"
#include "physics/native/native_box2d.h"

class GPCollider;

class GPBody : public LogicBehaviour {
public:
    using ContactEvent = physics_detail::LocalEvent<const GPContact&, GPCollider*, GPCollider*>;
    using SensorEvent = physics_detail::LocalEvent<GPCollider*, GPCollider*>;
    using GroundEvent = physics_detail::LocalEvent<>;

    // Authored values.
    NativeBox2D::BodyType bodyType = NativeBox2D::BodyType::STATIC_BODY;
    float groundFriction = 0.0f;
    float m_linearDamping = 0.25f;
    float m_angularDamping = 0.25f;
    bool m_bullet = false;
    bool m_fixedRotation = false;
    float m_gravityScale = 1.0f;
    float m_heightVelocity = 0.0f;
    engine::Vector2 m_plainLinearVelocity{0.0f, 0.0f};
    float m_angularVelocity = 0.0f;
    float groundRestitution = 0.0f;
    float hitGroundDamp = 0.0f;
    /// The behaviour that owns the body; contact consumers reach it through GPCollider::userData.
    engine::Component* userData = nullptr;

    std::vector<GPCollider*> gpColliders;
    NpBody* bodyPtr = nullptr;
    int32_t id = -1;

    ContactEvent onContactEnter, onContactExit;
    SensorEvent onSensorEnter, onSensorExit;
    GroundEvent onHitGround, onLeaveGround;

    engine::Vector3 m_lastPosition{0.0f, 0.0f, 0.0f};
    float m_lastRotation = 0.0f;
    float m_gravity = 0.0f;
    /// One-step friction skip: set by every write of the plane velocity, cleared by each height pass.
    bool tempDisableFriction = false;

    GPBody() = default;
    ~GPBody() override;

    float linearDamping() const { return m_linearDamping; }
    void SetLinearDamping(float value);
    float angularDamping() const { return m_angularDamping; }
    void SetAngularDamping(float value);
    bool bullet() const { return m_bullet; }
    void SetBullet(bool value);
    bool fixedRotation() const { return m_fixedRotation; }
    void SetFixedRotation(bool value);

    // In the header: read many times a frame by units, hit tests and the sight pass.
    engine::Vector3 position() const {
        const engine::Vector2 p = plainPosition();
        return {p.x, height(), p.y};
    }
    engine::Vector3 GetPosition() const { return position(); }
    void set_position(engine::Vector3 value) { SetPosition(value, false); }
    engine::Vector2 plainPosition() const {
        if (bodyPtr != nullptr) return FromNative(::GetPosition(bodyPtr));
        return pose().plainPosition();
    }
    void set_plainPosition(engine::Vector2 value) { SetPlainPosition(value, false); }
    engine::Vector3 linearVelocity() const;
    void set_linearVelocity(engine::Vector3 value) { SetLinearVelocity(value); }
    engine::Vector2 plainLinearVelocity() const;
    void set_plainLinearVelocity(engine::Vector2 value) { SetPlainLinearVelocity(value); }
    /// Heading in degrees.
    float rotation() const;
    void set_rotation(float value) { SetRotation(value, false); }
    /// Degrees per second.
    float angularVelocity() const;
    void set_angularVelocity(float value);
    float height() const { return pose().height(); }
    void set_height(float value) { SetHeight(value, false); }
    float verticalVelocity() const { return m_heightVelocity; }
    void set_verticalVelocity(float value) { m_heightVelocity = value; }
    void SetHeightVelocity(float value) { m_heightVelocity = value; }
    /// Strictly above the ground under the body (no tolerance).
    bool airborne() const;
    /// airborne() for the body's position() already read by the caller.
    bool airborneAt(engine::Vector3 position) const;
    float gravity() const { return m_gravity; }
    float gravityScale() const { return m_gravityScale; }
    void set_gravityScale(float value);

    void SetPosition(engine::Vector3 value, bool teleport);
    void SetPlainPosition(engine::Vector2 value, bool teleport);
    void SetRotation(float value, bool teleport);
    void SetTransform(engine::Vector2 pos, float rot, bool teleport);
    void SetHeight(float value, bool teleport);
    void SetLinearVelocity(engine::Vector3 value);
    void SetPlainLinearVelocity(engine::Vector2 value);
    void Friction(float deltaTime);
    void ApplyLinearImpulse(engine::Vector2 impulse, engine::Vector2 point);
    void ApplyForce(engine::Vector2 force, engine::Vector2 point);

    void InterpoStamp();
    /// Moves the engine transform to the pose interpolated between the last stamp and now.
    void UpdatePosition(float t);

    void InformHitGround() { onHitGround.Raise(); }
    void InformLeaveGround() { onLeaveGround.Raise(); }
    void InformCollisionEnter(const GPContact& c, GPCollider* self, GPCollider* other) {
        onContactEnter.Raise(c, self, other);
    }
    void InformCollisionExit(const GPContact& c, GPCollider* self, GPCollider* other) {
        onContactExit.Raise(c, self, other);
    }
    void InformTriggerEnter(GPCollider* self, GPCollider* other) { onSensorEnter.Raise(self, other); }
    void InformTriggerExit(GPCollider* self, GPCollider* other) { onSensorExit.Raise(self, other); }
    void Refilter();

    /// Folds a heading into (-180, 180]; -180 becomes 180.
    static float FoldHeading(float degrees);
    /// The difference a - b reduced into (-180, 180].
    static float HeadingDelta(float a, float b);

    /// Authoring-time validation hook.
    void OnValidate(bool playing);
    using LogicBehaviour::OnValidate;

    /// Authored values, the owner reference included (as a component reference).
    void VisitFields(engine::FieldVisitor& v) override;

    void LogicAwake() override;
    void LogicStart() override;
    void OnLogicDestroy() override;

    /// The object's LogicTransform (the authored reference, else the one on the object).
    LogicTransform& logicPose() const { return pose(); }

private:
    // The plane (x, z) of the logic is the plug-in's (y, x).
    static NativeVec2 ToNative(engine::Vector2 v) { return NativeVec2{v.y, v.x}; }
    static engine::Vector2 FromNative(NativeVec2 v) { return {v.y, v.x}; }
    LogicTransform& pose() const { return m_pose != nullptr ? *m_pose : FindPose(); }
    LogicTransform& FindPose() const;
    void DestroyNative(bool raiseEvents);
    mutable LogicTransform* m_pose = nullptr;
    // The rotation UpdatePosition wrote last and the bits of the heading, stamped heading and
    // fraction it came from: a body that keeps its heading gets the same quaternion back without
    // the interpolation and the Euler conversion (the same floats in, the same bits out).
    struct SyncRotation {
        std::uint32_t heading = 0, lastHeading = 0, fraction = 0;
        bool valid = false;
        engine::Quaternion rotation;
    } m_syncRotation;
    // The pose UpdatePosition wrote last (bits of the position, whether the rotation was the one in
    // m_syncRotation) and the chain stamp of the transform right after: while the stamp holds, no
    // one has written the node or an ancestor since, so writing the same values again would leave
    // the local pose as it is and only take a new stamp.
    struct SyncWrite {
        std::uint32_t x = 0, y = 0, z = 0;
        std::uint64_t stamp = 0;
        bool valid = false;
    } m_syncWrite;
};
