/*
 * Keeps a simulation object's motion state in one of two places: the native body while bodyPtr is
 * set, otherwise the stored fields and the LogicTransform. LogicAwake derives the gravity value,
 * then LogicStart registers the body, creates the native one from the stored state and gives the
 * active colliders their shapes; DestroyNative undoes this. Height stays out of the native body
 * throughout, so 3D reads and writes are split between the two. For display, InterpoStamp records
 * a pose and UpdatePosition blends from it to the current one.
 */
#include "physics/gp_body.h"

#include <bit>
#include <cmath>

#include "core/logic_transform.h"
#include "engine/exception.h"
#include "engine/node.h"
#include "engine/quaternion.h"
#include "engine/scratch_vector.h"
#include "physics/detail/yaw_rotation.h"
#include "physics/gp_collider.h"
#include "physics/gp_world.h"
#include "physics/ground_height.h"

namespace {

// The native calls take radians, while headings and angular velocities here are in degrees.
constexpr float kDeg2Rad = 0.017453292f;
constexpr float kRad2Deg = 57.29578f;

// (+0, +0) exactly; -0 differs in its bits from what a write of zero stores.
bool IsPositiveZero(engine::Vector2 v) {
    return !std::signbit(v.x) && !std::signbit(v.y) && v.x == 0.0f && v.y == 0.0f;
}

// True when friction of 0 gives v back bit for bit: a finite velocity of positive length whose
// components are not -0 (v - v / |v| * 0 turns a -0 into +0, and an infinite one into NaN).
bool LosesNothingToZeroFriction(engine::Vector2 v) {
    const bool negativeZero = (v.x == 0.0f && std::signbit(v.x)) || (v.y == 0.0f && std::signbit(v.y));
    // The length test also turns away a nonzero velocity so small that its squares underflow to 0,
    // since dividing by such a length would not give v back.
    return std::isfinite(v.x) && std::isfinite(v.y) && !negativeZero && v.sqrMagnitude() > 0.0f;
}

// For the lifecycle steps that cannot go on without a world. Code that can do without one asks
// GPWorld::live() itself and checks for null.
GPWorld& RequireWorld() {
    GPWorld* w = GPWorld::live();
    if (w == nullptr) throw engine::InvalidOperationException("GPBody needs a GPWorld in the scene");
    return *w;
}

}  // namespace

GPBody::~GPBody() {
    // Freed without its logic destruction (the scene went): release what the world still holds,
    // raising nothing, and let the colliders that outlive this body forget it.
    if (bodyPtr != nullptr) {
        DestroyNative(false);
    } else if (id != -1 && GPWorld::live() != nullptr) {
        GPWorld::live()->UnregisterBody(this);  // its world was destroyed (and maybe made again) first
    }
    // A collider's destructor erases itself from body->gpColliders, so a pointer left in place
    // would make it touch the list of a freed body.
    for (GPCollider* c : gpColliders) c->body = nullptr;
}

// Runs until a pose is found; after that pose() answers from m_pose, so a later change of
// logicTransform goes unnoticed. A failed search leaves m_pose null and the next call searches
// again.
LogicTransform& GPBody::FindPose() const {
    m_pose = logicTransform.get();
    if (m_pose == nullptr) m_pose = node().GetComponent<LogicTransform>();
    if (m_pose == nullptr)
        throw engine::NullReferenceException("GPBody needs a LogicTransform on " + node().name());
    return *m_pose;
}

float GPBody::FoldHeading(float degrees) {
    // value minus the nearest multiple of 360 that leaves it in (-180, 180]
    float a = std::fmod(degrees, 360.0f);
    // fmod leaves a value strictly between -360 and 360 with the sign of the input, so one
    // correction is enough: 630 becomes 270, then -90; -540 becomes -180, then 180.
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}

// Folding the difference gives the short way round: from 170 to -170 the raw difference is -340,
// which folds to 20.
float GPBody::HeadingDelta(float a, float b) {
    return FoldHeading(a - b);
}

// The field is written even with a native body, because LogicStart and OnValidate read it from
// there. The three setters below work the same way.
void GPBody::SetLinearDamping(float value) {
    m_linearDamping = value;
    if (bodyPtr != nullptr) ::SetLinearDamping(bodyPtr, value);
}
void GPBody::SetAngularDamping(float value) {
    m_angularDamping = value;
    if (bodyPtr != nullptr) ::SetAngularDamping(bodyPtr, value);
}
void GPBody::SetBullet(bool value) {
    m_bullet = value;
    if (bodyPtr != nullptr) ::SetBullet(bodyPtr, value);
}
void GPBody::SetFixedRotation(bool value) {
    m_fixedRotation = value;
    if (bodyPtr != nullptr) ::SetFixedRotation(bodyPtr, value);
}

engine::Vector3 GPBody::linearVelocity() const {
    const engine::Vector2 v = plainLinearVelocity();
    return {v.x, m_heightVelocity, v.y};
}

// With a native body the stored field is neither read nor updated; it only holds the velocity that
// LogicStart hands over.
engine::Vector2 GPBody::plainLinearVelocity() const {
    if (bodyPtr != nullptr) return FromNative(::GetLinearVelocity(bodyPtr));
    return m_plainLinearVelocity;
}

// The native angle is converted as it is, without folding, so callers that compare headings need
// HeadingDelta.
float GPBody::rotation() const {
    if (bodyPtr != nullptr) return ::GetAngle(bodyPtr) * kRad2Deg;
    return pose().plainRotation();
}

float GPBody::angularVelocity() const {
    if (bodyPtr != nullptr) return ::GetAngularVelocity(bodyPtr) * kRad2Deg;
    return m_angularVelocity;
}

void GPBody::set_angularVelocity(float value) {
    // With a native body the stored value stays as it was.
    if (bodyPtr != nullptr) {
        ::SetAngularVelocity(bodyPtr, value * kDeg2Rad);
    } else {
        m_angularVelocity = value;
    }
}

bool GPBody::airborne() const {
    return airborneAt(position());
}

bool GPBody::airborneAt(engine::Vector3 position) const {
    return position.y > GroundHeight::GetGroundHeight(position);
}

// Without a live world only the scale is kept, and LogicAwake forms the product later. With a
// world gravity of -10, a scale of 0.5 gives -5.
void GPBody::set_gravityScale(float value) {
    m_gravityScale = value;
    if (GPWorld* w = GPWorld::live()) m_gravity = w->gravity * value;
}

void GPBody::SetPosition(engine::Vector3 value, bool teleport) {
    // The height goes to the LogicTransform in both cases. It is written without a stamp, because
    // stamping here would pair the new height with the old plane position.
    SetHeight(value.y, false);
    if (bodyPtr != nullptr) {
        ::SetPosition(bodyPtr, NativeVec2{value.z, value.x});
        ::SetAwake(bodyPtr, true);
    } else {
        pose().set_position(value);
    }
    // Stamping after the write makes the last pose equal the current one, so UpdatePosition shows
    // the jump at once instead of sliding across it.
    if (teleport) InterpoStamp();
}

void GPBody::SetPlainPosition(engine::Vector2 value, bool teleport) {
    if (bodyPtr != nullptr) {
        ::SetPosition(bodyPtr, ToNative(value));
        ::SetAwake(bodyPtr, true);
    } else {
        pose().set_plainPosition(value);
    }
    if (teleport) InterpoStamp();
}

void GPBody::SetRotation(float value, bool teleport) {
    const float a = FoldHeading(value);
    if (bodyPtr != nullptr) {
        ::SetAngle(bodyPtr, a * kDeg2Rad);
    } else {
        pose().set_plainRotation(a);
    }
    if (teleport) InterpoStamp();
}

// Sets plane position and heading together and leaves the height alone. Unlike in SetRotation, the
// angle is passed on unfolded.
void GPBody::SetTransform(engine::Vector2 pos, float rot, bool teleport) {
    if (bodyPtr != nullptr) {
        ::SetTransform(bodyPtr, ToNative(pos), rot * kDeg2Rad);
    } else {
        pose().set_plainPosition(pos);
        pose().set_plainRotation(rot);
    }
    if (teleport) InterpoStamp();
}

void GPBody::SetHeight(float value, bool teleport) {
    pose().set_height(value);
    if (teleport) InterpoStamp();
}

void GPBody::SetLinearVelocity(engine::Vector3 value) {
    m_heightVelocity = value.y;
    if (bodyPtr != nullptr) {
        ::SetLinearVelocity(bodyPtr, NativeVec2{value.z, value.x});
    } else {
        m_plainLinearVelocity = {value.x, value.z};
    }
    tempDisableFriction = true;
}

void GPBody::SetPlainLinearVelocity(engine::Vector2 value) {
    if (bodyPtr != nullptr) {
        ::SetLinearVelocity(bodyPtr, ToNative(value));
    } else {
        m_plainLinearVelocity = value;
    }
    tempDisableFriction = true;
}

// Takes groundFriction * deltaTime off the speed and keeps the direction. With friction 10 and a
// step of 0.02, d is 0.2, and (3, 4) at speed 5 becomes (2.88, 3.84) at speed 4.8.
void GPBody::Friction(float deltaTime) {
    const engine::Vector2 v = plainLinearVelocity();
    const float d = groundFriction * deltaTime;
    if (d == 0.0f && LosesNothingToZeroFriction(v)) {
        // v - v / |v| * 0 is v itself here; the write still wakes a native body, as it always has.
        SetPlainLinearVelocity(v);
        // SetPlainLinearVelocity has just raised this flag; friction's own write must not count as
        // a push that suspends friction.
        tempDisableFriction = false;
        return;
    }
    const float speed = v.magnitude();
    // Stopping at speed <= d keeps friction from reversing the motion. The separate zero test
    // matters when d is negative: speed 0 is then not <= d, and the division below would give NaN.
    if (speed <= d || (v.x == 0.0f && v.y == 0.0f)) {
        // A body at rest keeps its velocity bits and its sleep state: writing zero over zero is
        // no change (a zero velocity does not wake a native body), so it is skipped.
        if (!IsPositiveZero(v)) SetPlainLinearVelocity({0.0f, 0.0f});
    } else {
        SetPlainLinearVelocity(v - v / speed * d);
    }
    tempDisableFriction = false;
}

// An impulse has no stored counterpart to collect it before the native body exists, so an early
// call throws instead of being lost.
void GPBody::ApplyLinearImpulse(engine::Vector2 impulse, engine::Vector2 point) {
    if (bodyPtr == nullptr)
        throw engine::InvalidOperationException("ApplyLinearImpulse needs a started body");
    ::ApplyLinearImpulse(bodyPtr, ToNative(impulse), ToNative(point));
}

void GPBody::ApplyForce(engine::Vector2 force, engine::Vector2 point) {
    if (bodyPtr == nullptr) throw engine::InvalidOperationException("ApplyForce needs a started body");
    ::ApplyForce(bodyPtr, ToNative(force), ToNative(point));
}

void GPBody::InterpoStamp() {
    m_lastPosition = position();
    m_lastRotation = rotation();
}

// A fraction t of 0 shows the stamped pose and 1 the current one. The rotation and the last write
// are cached separately, so a body moving straight ahead at a constant t still reuses its
// quaternion.
void GPBody::UpdatePosition(float t) {
    const engine::Vector3 p = position();
    const engine::Vector3 moved = m_lastPosition + (p - m_lastPosition) * t;
    const float heading = rotation();
    // Comparing bits instead of floats keeps +0 and -0 apart and lets a NaN match itself.
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    SyncRotation& sync = m_syncRotation;
    SyncWrite& written = m_syncWrite;
    if (!sync.valid || sync.heading != bits(heading) || sync.lastHeading != bits(m_lastRotation) ||
        sync.fraction != bits(t)) {
        // Blending along the folded difference avoids a spin the long way round: from 170 to -170
        // at t = 0.5 the heading is 170 + 20 * 0.5 = 180.
        const float h = m_lastRotation + HeadingDelta(heading, m_lastRotation) * t;
        sync = {bits(heading), bits(m_lastRotation), bits(t), true, physics_detail::YawRotation(h)};
        // A new quaternion makes the last write outdated even if the position bits still match.
        written.valid = false;
    }
    engine::Transform& node = transform();
    if (written.valid && written.x == bits(moved.x) && written.y == bits(moved.y) &&
        written.z == bits(moved.z) && written.stamp == node.chainPoseStamp()) {
        return;
    }
    node.SetPositionAndRotation(moved, sync.rotation);
    // The stamp is read after the write, since the write itself takes a new one; an earlier
    // reading would never match on the next call.
    written = {bits(moved.x), bits(moved.y), bits(moved.z), node.chainPoseStamp(), true};
}

void GPBody::Refilter() {
    for (GPCollider* c : gpColliders) {
        if (c->shapePtr != nullptr) ::Refilter(c->shapePtr);
    }
}

void GPBody::OnValidate(bool playing) {
    if (playing) {
        if (bodyPtr != nullptr && node().activeInHierarchy()) {
            ::SetLinearDamping(bodyPtr, m_linearDamping);
            ::SetAngularDamping(bodyPtr, m_angularDamping);
            ::SetBullet(bodyPtr, m_bullet);
            ::SetFixedRotation(bodyPtr, m_fixedRotation);
        }
    } else {
        // Outside play the starting velocities are reset, so LogicStart does not pick up
        // leftovers.
        m_plainLinearVelocity = {0.0f, 0.0f};
        m_angularVelocity = 0.0f;
    }
}

void GPBody::LogicAwake() {
    m_gravity = m_gravityScale * RequireWorld().gravity;
}

void GPBody::LogicStart() {
    GPWorld& world = RequireWorld();
    // Registration comes before the definition is filled, because def.userData carries the body's
    // id.
    world.RegisterBody(this);
    const LogicTransform& t = pose();
    BodyDef def{};
    def.type = static_cast<uint8_t>(bodyType);
    const engine::Vector3 p = t.position();
    def.position = NativeVec2{p.z, p.x};
    def.angle = t.plainRotation() * kDeg2Rad;
    def.linearVelocity = ToNative(m_plainLinearVelocity);
    def.angularVelocity = m_angularVelocity * kDeg2Rad;
    def.linearDamping = m_linearDamping;
    def.angularDamping = m_angularDamping;
    def.allowSleep = 1;
    def.awake = 1;
    def.fixedRotation = m_fixedRotation ? 1 : 0;
    def.bullet = m_bullet ? 1 : 0;
    def.active = 1;
    def.userData = id;
    // The native plane is the ground, so native gravity would drag bodies sideways; vertical pull
    // is kept in m_gravity instead.
    def.gravityScale = 0.0f;
    bodyPtr = ::CreateBody(world.worldPtr, def);
    if (bodyPtr == nullptr) {
        // Takes the registration back, so the world keeps no entry for a body that never got its
        // native part.
        world.UnregisterBody(this);
        throw engine::InvalidOperationException("The physics world refused the body of " + node().name());
    }
    for (GPCollider* c : gpColliders) {
        // Inactive colliders are passed over here and get their shape when SetActive turns them
        // on.
        if (c->active() && c->shapePtr == nullptr) {
            world.RegisterCollider(c);
            c->AddShape(bodyPtr);
        }
    }
    // Without this first stamp the object would be blended in from the world origin.
    m_lastPosition = t.position();
    m_lastRotation = t.plainRotation();
}

void GPBody::OnLogicDestroy() {
    if (bodyPtr == nullptr) return;
    // Called only for its exception: DestroyNative itself tolerates a missing world.
    RequireWorld();
    DestroyNative(true);
}

void GPBody::DestroyNative(bool raiseEvents) {
    GPWorld* world = GPWorld::live();
    engine::ScratchVector<GPCollider*> colliders;  // a destroy handler may edit the list
    colliders->assign(gpColliders.begin(), gpColliders.end());
    for (GPCollider* c : *colliders) {
        // Handlers run while the collider is still registered and the native body still exists.
        if (raiseEvents) c->InformDestroy();
        if (world != nullptr) world->UnregisterCollider(c);
        c->ClearShape();
    }
    if (world != nullptr) {
        world->UnregisterBody(this);
        ::DestroyBody(world->worldPtr, bodyPtr);
    }
    // From here on the accessors fall back to the stored fields and the LogicTransform, and the
    // destructor does not release the body a second time.
    bodyPtr = nullptr;
}
