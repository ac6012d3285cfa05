// A beam that stops at the first wall: every rendered frame, after all frame updates, casts the
// physics ray along the object's forward axis and shortens its line renderers to the nearest wall
// hit, moving an optional end marker there.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/line_renderer.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/vector3.h"

class LaserRaycast : public engine::Component {
public:
    // Authored values.
    float raycastLength = 0.0f;
    std::vector<engine::Ref<engine::LineRenderer>> lineRenderers;
    /// The object placed at the beam's end; may be absent.
    engine::Ref<engine::Node> endPointTrans;
    /// Thin walls do not stop the beam when set.
    bool ignoreWallThin = false;

    /// Where the last update ended the beam, and its fraction of raycastLength.
    engine::Vector3 endPoint() const { return m_endPoint; }
    float fraction() const { return m_fraction; }

    void LateUpdate() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Vector3 m_endPoint{0.0f, 0.0f, 0.0f};
    float m_fraction = 1.0f;
};
