// One shape of a body: box, circle, polygon or edge chain in the body's local ground plane, with a
// vertical band, the 32-bit filter of its native fixture, surface values, a sensor flag and the
// events through which the world's contact routing reaches the body's owner.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "native/plugin/native_types.h"
#include "physics/detail/local_event.h"
#include "physics/gp_contact.h"

class GPBody;

enum class GPColliderType : int32_t { Box = 0, Circle = 1, Polygon = 2, Edge = 3 };

class GPCollider : public engine::Component {
public:
    static constexpr int32_t MAX_VERT_COUNT = 2048;
    /// Receives the swapped vertices of a polygon or chain just before the native call.
    static inline std::array<NativeVec2, MAX_VERT_COUNT> s_verticesBuffer{};
    static inline const engine::Color s_gizmosColor{0.0f, 0.5f, 1.0f, 0.35f};
    static inline const engine::Color s_gizmosSelectedColor{0.0f, 0.5f, 1.0f, 0.7f};

    using ContactEvent = physics_detail::LocalEvent<const GPContact&, GPCollider*, GPCollider*>;
    using SensorEvent = physics_detail::LocalEvent<GPCollider*, GPCollider*>;
    using DestroyEvent = physics_detail::LocalEvent<GPCollider*>;
    /// Post-solve handlers are rare: their events count themselves, so that the world skips the
    /// collider look-ups of every touching contact while no collider has any.
    struct PostSolveTag;
    using PostSolveEvent =
        physics_detail::CountedLocalEvent<PostSolveTag, const GPContact&, GPCollider*, GPCollider*>;

    // Authored values.
    bool m_active = true;
    int16_t m_groupIndex = 0;
    int32_t m_categoryBits = 1;
    int32_t m_maskBits = -1;
    int32_t m_solveMaskBits = 0;
    bool m_sensor = false;
    float m_density = 1.0f;
    float m_restitution = 0.0f;
    float m_friction = 0.0f;
    float m_height = 1.0f;
    float m_heightCenter = 0.5f;
    GPColliderType colliderType = GPColliderType::Box;
    engine::Vector2 center{0.0f, 0.0f};
    engine::Vector2 size{1.0f, 1.0f};
    float angle = 0.0f;
    float radius = 0.5f;
    std::vector<engine::Vector2> vertices;
    bool loop = false;

    std::string nameRef;
    GPBody* body = nullptr;
    NpFixture* shapePtr = nullptr;
    int32_t id = -1;

    ContactEvent onContactEnter, onContactExit;
    SensorEvent onSensorEnter, onSensorExit;
    ContactEvent onPreSolve;
    PostSolveEvent onPostSolve;
    DestroyEvent onDestroy;

    GPCollider() = default;
    ~GPCollider() override;

    int16_t groupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int16_t value);
    int32_t categoryBits() const { return m_categoryBits; }
    void SetCategoryBits(int32_t value);
    int32_t maskBits() const { return m_maskBits; }
    void SetMaskBits(int32_t value);
    void SetFilterData(int16_t groupIndex, int32_t categoryBits, int32_t maskBits);
    int32_t solveMaskBits() const { return m_solveMaskBits; }
    void set_solveMaskBits(int32_t value) { m_solveMaskBits = value; }
    bool sensor() const { return m_sensor; }
    void SetSensor(bool value);
    float restitution() const { return m_restitution; }
    void SetRestitution(float value);
    float friction() const { return m_friction; }
    void SetFriction(float value);
    float height() const { return m_height; }
    void set_height(float value) { m_height = value; }
    float heightCenter() const { return m_heightCenter; }
    void set_heightCenter(float value) { m_heightCenter = value; }
    /// Band centre in the world: the body's height plus heightCenter. Needs the body.
    float worldHeightCenter() const;
    void set_worldHeightCenter(float value);
    /// The body's owner; nullptr without a body.
    engine::Component* userData() const;
    void set_userData(engine::Component* value);
    engine::Vector3 localCenter() const { return {center.x, m_heightCenter, center.y}; }
    engine::Vector3 worldCenter() const;
    bool active() const { return m_active; }
    void SetActive(bool value);
    /// The native fixture exists.
    bool created() const { return shapePtr != nullptr; }

    /// Makes the fixture on the native body.
    void AddShape(NpBody* bodyPtr);
    /// Forgets the fixture handle; the native fixture went with its body.
    void ClearShape() { shapePtr = nullptr; }

    void InformContactEnter(const GPContact& contact, GPCollider* other);
    void InformContactExit(const GPContact& contact, GPCollider* other);
    void InformSensorEnter(GPCollider* other);
    void InformSensorExit(GPCollider* other);
    void InformPreSolve(const GPContact& contact, GPCollider* other);
    /// The solve-mask rule of pre-solve: disables the contact for this step when every category bit
    /// of `other` that lies in the mask also lies in the solve mask (0 turns the rule off).
    void ApplySolveMask(const GPContact& contact, const GPCollider& other) const {
        if (m_solveMaskBits != 0 && (other.m_categoryBits & ~m_solveMaskBits & m_maskBits) == 0)
            contact.SetEnabled(false);
    }
    void InformPostSolve(const GPContact& contact, GPCollider* other);
    void InformDestroy();

    /// Authoring-time validation: re-applies sensor, surface and filter to the fixture.
    void OnValidate() override;

    /// Authored values: filter, surface, band and shape.
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Awake() override;

private:
    void PushFilter();
};
