/*
 * Ties a collision shape to the body above it in the node tree and passes contact events on. Awake
 * joins the body's list; the native shape is made by AddShape, called from the body's logic start
 * or from SetActive once the body runs. Setters store their value and also push it to the shape if
 * there is one, so values set early arrive through the shape definition. Enter and exit events
 * reach the collider's own listeners first and then the body.
 */
#include "physics/gp_collider.h"
#include "engine/exception.h"

#include <string>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "math/vector_ext_game.h"
#include "native/plugin/native_box2d.h"
#include "physics/gp_body.h"
#include "physics/gp_world.h"

namespace {
constexpr float kDeg2Rad = 0.017453292f;
constexpr int kMaxPolygon = MAX_POLYGON_VERTICES_COUNT;
}  // namespace

GPCollider::~GPCollider() {
    // A collider freed while still registered must not leave a dangling entry behind.
    if (id != -1 && GPWorld::live() != nullptr) GPWorld::live()->UnregisterCollider(this);
    if (shapePtr != nullptr) ::DestroyShape(shapePtr);
    // The pointer is null when the body was destroyed first, as its destructor clears it in the
    // colliders still listed.
    if (body != nullptr) {
        auto& list = body->gpColliders;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (*it == this) {
                list.erase(it);
                break;
            }
        }
    }
}

void GPCollider::Awake() {
    body = node().GetComponentInParent<GPBody>(true);
    nameRef = node().name();
    // The body's LogicStart makes shapes only for colliders in this list, so Awake has to run
    // before it for the collider to be included.
    if (body != nullptr) body->gpColliders.push_back(this);
}

// The native call takes the whole filter, so a change to one value sends all three. Without a
// shape nothing is sent, and AddShape copies the fields later.
void GPCollider::PushFilter() {
    if (shapePtr != nullptr) ::SetFilterData(shapePtr, m_categoryBits, m_maskBits, m_groupIndex);
}

void GPCollider::SetGroupIndex(int16_t value) {
    m_groupIndex = value;
    PushFilter();
}
void GPCollider::SetCategoryBits(int32_t value) {
    m_categoryBits = value;
    PushFilter();
}
void GPCollider::SetMaskBits(int32_t value) {
    m_maskBits = value;
    PushFilter();
}
// Storing all three before one push spares the shape the half-changed filters that separate
// setters would pass through.
void GPCollider::SetFilterData(int16_t groupIndex, int32_t categoryBits, int32_t maskBits) {
    m_groupIndex = groupIndex;
    m_categoryBits = categoryBits;
    m_maskBits = maskBits;
    PushFilter();
}
void GPCollider::SetSensor(bool value) {
    m_sensor = value;
    if (shapePtr != nullptr) ::SetSensor(shapePtr, value);
}
void GPCollider::SetRestitution(float value) {
    m_restitution = value;
    if (shapePtr != nullptr) ::SetRestitution(shapePtr, value);
}
void GPCollider::SetFriction(float value) {
    m_friction = value;
    if (shapePtr != nullptr) ::SetFriction(shapePtr, value);
}

float GPCollider::worldHeightCenter() const {
    if (body == nullptr) throw engine::NullReferenceException("GPCollider.worldHeightCenter needs a body");
    return m_heightCenter + body->height();
}

// Stores the offset from the body, so the center keeps moving with the body's height: a world
// value of 3 on a body at height 2 stores 1.
void GPCollider::set_worldHeightCenter(float value) {
    if (body == nullptr) throw engine::NullReferenceException("GPCollider.worldHeightCenter needs a body");
    m_heightCenter = value - body->height();
}

engine::Component* GPCollider::userData() const {
    return body != nullptr ? body->userData : nullptr;
}

// The value lives on the body, so setting it through one collider changes it for the others on
// that body. Without a body the call does nothing.
void GPCollider::set_userData(engine::Component* value) {
    if (body != nullptr) body->userData = value;
}

// The plane offset turns with the body's heading, and its y component lands on world z; the height
// offset is simply added. Without a body the local center is returned.
engine::Vector3 GPCollider::worldCenter() const {
    if (body == nullptr) return localCenter();
    const engine::Vector2 r = VectorExt::RotateGame(center, body->rotation());
    const engine::Vector3 p = body->position();
    return {p.x + r.x, p.y + m_heightCenter, p.z + r.y};
}

void GPCollider::SetActive(bool value) {
    if (value == m_active) return;
    if (value) {
        // Before the body has started only the flag changes, and LogicStart reads it through
        // active().
        if (body != nullptr && body->bodyPtr != nullptr && shapePtr == nullptr) {
            GPWorld* world = GPWorld::live();
            if (world == nullptr)
                throw engine::InvalidOperationException("GPCollider.SetActive needs a GPWorld");
            // Switching off destroys the shape but not the registration, so a collider switched on
            // again usually still has its id and must not be registered twice.
            if (id == -1) world->RegisterCollider(this);
            AddShape(body->bodyPtr);
        }
    } else if (shapePtr != nullptr) {
        ::DestroyShape(shapePtr);
        shapePtr = nullptr;
    }
    // Set last, so an exception above leaves the old state in place and the call can be repeated.
    m_active = value;
}

void GPCollider::AddShape(NpBody* bodyPtr) {
    ShapeDef def{};
    def.density = m_density;
    def.restitution = m_restitution;
    def.friction = m_friction;
    def.sensor = m_sensor ? 1 : 0;
    def.categoryBits = m_categoryBits;
    def.maskBits = m_maskBits;
    def.groupIndex = m_groupIndex;
    // The id must be in place by now, which is why both callers register the collider before
    // calling AddShape.
    def.userData = id;
    switch (colliderType) {
        case GPColliderType::Circle:
            // The plug-in's axes are swapped against the game's, so y goes first here and in the
            // cases below.
            shapePtr = ::AddCircleFixture(bodyPtr, radius, NativeVec2{center.y, center.x}, def);
            break;
        case GPColliderType::Polygon:
        case GPColliderType::Edge: {
            const size_t count = vertices.size();
            if (colliderType == GPColliderType::Polygon && count > static_cast<size_t>(kMaxPolygon)) {
                engine::Debug::LogError("Polygon Vertices Count Exceeded " + nameRef);
                shapePtr = nullptr;
                return;
            }
            // Has to come before the copy loop, which writes count entries into s_verticesBuffer.
            if (count > static_cast<size_t>(MAX_VERT_COUNT)) {
                engine::Debug::LogError("Chain Vertices Count Exceeded " + nameRef + ": " +
                                        std::to_string(count) + " > " + std::to_string(MAX_VERT_COUNT));
                shapePtr = nullptr;
                return;
            }
            // Swapping the coordinates mirrors the outline and reverses its winding: (0,0), (1,0),
            // (1,1) runs counterclockwise, and (0,0), (0,1), (1,1) runs clockwise.
            for (size_t i = 0; i < count; ++i) s_verticesBuffer[i] = NativeVec2{vertices[i].y, vertices[i].x};
            const int32_t n = static_cast<int32_t>(count);
            shapePtr = colliderType == GPColliderType::Polygon
                           ? ::AddPolygonFixture(bodyPtr, s_verticesBuffer.data(), n, def)
                           : ::AddChainFixture(bodyPtr, s_verticesBuffer.data(), n, loop, def);
            break;
        }
        default:
            // The box call takes half extents: a size of (2, 4) is passed as 2 and 1. Any type not
            // handled above also ends up as a box.
            shapePtr = ::AddBoxFixture(bodyPtr, size.y * 0.5f, size.x * 0.5f, NativeVec2{center.y, center.x},
                                       angle * kDeg2Rad, def);
            break;
    }
    // A refused fixture is logged, not thrown; shapePtr stays null, so the setters go on storing
    // values without native calls.
    if (shapePtr == nullptr) engine::Debug::LogError("Collider " + nameRef + " got no fixture");
}

// A collider's handler may destroy either collider at once (a unit that dies of its own hit):
// the body is then not told.
void GPCollider::InformContactEnter(const GPContact& contact, GPCollider* other) {
    const engine::Ref<GPCollider> self(this), alive(other);
    onContactEnter.Raise(contact, this, other);
    // The order of the tests matters: self has to be checked before body is read, because body is
    // a member of an object the handler may have destroyed.
    if (self && alive && body != nullptr) body->InformCollisionEnter(contact, this, other);
}
void GPCollider::InformContactExit(const GPContact& contact, GPCollider* other) {
    const engine::Ref<GPCollider> self(this), alive(other);
    onContactExit.Raise(contact, this, other);
    if (self && alive && body != nullptr) body->InformCollisionExit(contact, this, other);
}
void GPCollider::InformSensorEnter(GPCollider* other) {
    const engine::Ref<GPCollider> self(this), alive(other);
    onSensorEnter.Raise(this, other);
    if (self && alive && body != nullptr) body->InformTriggerEnter(this, other);
}
void GPCollider::InformSensorExit(GPCollider* other) {
    const engine::Ref<GPCollider> self(this), alive(other);
    onSensorExit.Raise(this, other);
    if (self && alive && body != nullptr) body->InformTriggerExit(this, other);
}
void GPCollider::InformPreSolve(const GPContact& contact, GPCollider* other) {
    // A contact whose other side is wholly inside the solve mask (within the mask) keeps its events
    // but gets no collision response.
    ApplySolveMask(contact, *other);
    // Raised after the mask is applied, so listeners run with its effect already in place. Unlike
    // enter and exit, the solve events are not passed on to the body.
    onPreSolve.Raise(contact, this, other);
}
void GPCollider::InformPostSolve(const GPContact& contact, GPCollider* other) {
    onPostSolve.Raise(contact, this, other);
}
// The body calls this during its logic destruction, before the collider is unregistered; a body
// freed without that step does not raise it.
void GPCollider::InformDestroy() {
    onDestroy.Raise(this);
}

// Sends edited values to an existing shape. Density and geometry are not sent, as they are only
// read when AddShape builds a shape.
void GPCollider::OnValidate() {
    if (shapePtr != nullptr) {
        ::SetSensor(shapePtr, m_sensor);
        ::SetRestitution(shapePtr, m_restitution);
        ::SetFriction(shapePtr, m_friction);
        PushFilter();
    }
    // Only reports the excess while editing; AddShape applies the same limit and then makes no
    // shape.
    if (colliderType == GPColliderType::Polygon && vertices.size() > static_cast<size_t>(kMaxPolygon)) {
        engine::Debug::LogError(node().name() + " polygon vertices " + std::to_string(vertices.size()) +
                                " > Limit " + std::to_string(kMaxPolygon));
    }
}
