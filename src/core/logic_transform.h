// The logic pose of a simulation object, kept apart from the engine transform that presentation
// moves. Setters write the fields and nothing else.
#pragma once

#include "engine/component.h"
#include "engine/vector2.h"
#include "engine/vector3.h"

class LogicTransform : public engine::Component {
public:
    engine::Vector3 position() const { return m_position; }
    void set_position(engine::Vector3 v) { m_position = v; }
    void SetPosition(engine::Vector3 v) { m_position = v; }
    /// Euler angles in degrees; y is the heading.
    engine::Vector3 euler() const { return m_euler; }
    void set_euler(engine::Vector3 v) { m_euler = v; }
    void SetEuler(engine::Vector3 v) { m_euler = v; }

    /// Ground-plane position (x, z).
    engine::Vector2 plainPosition() const { return {m_position.x, m_position.z}; }
    void set_plainPosition(engine::Vector2 v) { m_position = {v.x, m_position.y, v.y}; }
    /// Heading in degrees; writing it resets the tilts to 0.
    float plainRotation() const { return m_euler.y; }
    void set_plainRotation(float degrees) { m_euler = {0.0f, degrees, 0.0f}; }
    float height() const { return m_position.y; }
    void set_height(float h) { m_position.y = h; }
    void SetHeight(float h) { m_position.y = h; }

    /// Unit heading vector (sin, 0, cos) through the native trigonometry: heading 0 faces +z.
    engine::Vector3 forward() const;

    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Vector3 m_position{};
    engine::Vector3 m_euler{};
};
