// A line through points on a canvas (aim guides, arcs), drawn as one quad per segment in the
// canvas plane, its width and colour blended from start to end along its length.
#pragma once

#include <vector>

#include "engine/ui/graphic.h"
#include "engine/vector3.h"

namespace ui {

class LineRenderer : public Graphic {
public:
    LineRenderer() { raycastTarget = false; }

    int positionCount() const { return static_cast<int>(positions_.size()); }
    /// Grows with points at the origin or drops the last points; negative throws
    /// ArgumentOutOfRangeException.
    void set_positionCount(int count);
    engine::Vector3 GetPosition(int index) const;
    void SetPosition(int index, engine::Vector3 position);
    void SetPositions(std::vector<engine::Vector3> positions) { positions_ = std::move(positions); }
    const std::vector<engine::Vector3>& positions() const { return positions_; }

    /// Points in world space, or in the rectangle's local space.
    bool useWorldSpace = true;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    engine::Color startColor = engine::Color::white();
    engine::Color endColor = engine::Color::white();

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Populate(const MeshContext& context, std::vector<MeshPart>& out) const override;

private:
    std::vector<engine::Vector3> positions_;
};

}  // namespace ui
