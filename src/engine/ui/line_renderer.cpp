/*
 * Stores a line's points and turns them into one quad per segment. Populate brings the points into
 * local space, measures the length up to each, and uses that share of the whole to blend width and
 * colour. Points are kept as given, so world-space ones are converted again at each build.
 */
#include "engine/ui/line_renderer.h"

#include <string>

#include "engine/exception.h"
#include "engine/ui/rect.h"

namespace ui {
using engine::Vector2;
using engine::Vector3;

void LineRenderer::set_positionCount(int count) {
    if (count < 0) throw engine::ArgumentOutOfRangeException("positionCount must not be negative");
    positions_.resize(static_cast<std::size_t>(count));
}

engine::Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount())
        throw engine::ArgumentOutOfRangeException("line point " + std::to_string(index) + " is outside its " +
                                                  std::to_string(positionCount()) + " points");
    return positions_[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPosition(int index, engine::Vector3 position) {
    // Called for its range check: a bad index throws before anything is written.
    GetPosition(index);
    positions_[static_cast<std::size_t>(index)] = position;
}

void LineRenderer::Populate(const MeshContext& context, std::vector<MeshPart>& out) const {
    if (positions_.size() < 2) return;
    // A copy, because the conversion below must leave the stored points as they are.
    std::vector<Vector3> local = positions_;
    if (useWorldSpace) {
        const engine::Matrix4x4 toLocal = context.world.inverse();
        for (Vector3& p : local) p = toLocal.MultiplyPoint3x4(p);
    }
    float total = 0.0f;
    std::vector<float> along(local.size(), 0.0f);
    // Running lengths: points (0, 0), (3, 4) and (3, 9) give 0, 5 and 10, so the middle point sits
    // at 0.5 of the blend.
    for (std::size_t i = 1; i < local.size(); ++i) along[i] = total += (local[i] - local[i - 1]).magnitude();
    MeshPart part;
    for (std::size_t i = 1; i < local.size(); ++i) {
        const Vector3 a = local[i - 1];
        const Vector3 b = local[i];
        const Vector2 d = Vector2(b.x - a.x, b.y - a.y).normalized();
        // A segment with no extent in the plane has no sideways direction and is skipped. Length
        // along z still counts in the totals above.
        if (d == Vector2::zero()) continue;
        const Vector3 side{-d.y, d.x, 0.0f};
        const float ta = total > 0.0f ? along[i - 1] / total : 0.0f;
        const float tb = total > 0.0f ? along[i] / total : 1.0f;
        // Half the blended width goes to each side of the line: from 2 to 6, the point at 0.5 has
        // width 4 and an offset of 2.
        const float wa = 0.5f * (startWidth + (endWidth - startWidth) * ta);
        const float wb = 0.5f * (startWidth + (endWidth - startWidth) * tb);
        const engine::Color ca = engine::Color::Lerp(startColor, endColor, ta) * color();
        const engine::Color cb = engine::Color::Lerp(startColor, endColor, tb) * color();
        const Vector3 corners[4] = {a - side * wa, a + side * wa, b + side * wb, b - side * wb};
        const Vector2 uvs[4] = {{ta, 0}, {ta, 1}, {tb, 1}, {tb, 0}};
        static constexpr int kOrder[6] = {0, 1, 2, 2, 3, 0};
        // Corners 0 and 1 lie at the segment's start and take its colour, the others the end's;
        // AppendQuad takes one colour for the whole quad, so it does not fit here.
        for (int k : kOrder) part.vertices.push_back({corners[k], uvs[k], k == 0 || k == 1 ? ca : cb});
    }
    if (!part.vertices.empty()) out.push_back(std::move(part));
}

void LineRenderer::VisitFields(engine::FieldVisitor& v) {
    Graphic::VisitFields(v);
    v.Field("positions", positions_);
    v.Field("useWorldSpace", useWorldSpace);
    v.Field("startWidth", startWidth);
    v.Field("endWidth", endWidth);
    v.Field("startColor", startColor);
    v.Field("endColor", endColor);
}

}  // namespace ui
