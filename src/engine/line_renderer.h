// A line through a list of points, drawn by the renderer (beams, aim guides). Headless for now: it
// holds the points and widths that presentation code sets, and nothing draws it yet.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/vector3.h"

namespace engine {

class LineRenderer : public Component {
public:
    int positionCount() const { return static_cast<int>(positions_.size()); }
    /// Grows with points at the origin or drops the last points; a negative count throws
    /// ArgumentOutOfRangeException.
    void set_positionCount(int count);
    /// Throws ArgumentOutOfRangeException for an index outside [0, positionCount).
    Vector3 GetPosition(int index) const;
    void SetPosition(int index, Vector3 position);
    const std::vector<Vector3>& positions() const { return positions_; }
    void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }

    /// Points in world space, or in the node's local space when false.
    bool useWorldSpace = true;
    float startWidth = 1.0f;
    float endWidth = 1.0f;

    void VisitFields(FieldVisitor& v) override;

private:
    void CheckIndex(int index) const;
    std::vector<Vector3> positions_;
};

}  // namespace engine
