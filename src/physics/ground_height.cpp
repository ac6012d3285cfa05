/*
 * Finds the floor height under a world point, either from a grid of rectangular areas or from a
 * triangle mesh sorted into buckets. GroundHeight forwards a query to the live provider, which
 * drops the point's y, maps x and z to a cell and evaluates what that cell holds. Both providers
 * build their lookup tables in Awake; before that the tables are empty and queries give the
 * provider's default height. Points outside the tables, NaN included, get that default as well.
 */
#include "physics/ground_height.h"

#include <algorithm>
#include <cmath>

#include "core/int_arith.h"
#include "engine/node.h"
#include "engine/transform.h"
#include "math/vector_ext_game.h"

namespace {

// trunc toward zero of a finite float, as an int; NaN and out-of-range values give -1 (outside).
int Cell(float v) {
    // Converting a float outside the int range is undefined, hence the test before the cast.
    // Truncation sends -0.5 to cell 0 and -1.5 to -1.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return -1;
    return static_cast<int>(v);
}

float Normalized(float a, float b, float v) {
    if (a == b) return 0.0f;
    // Works for b below a too, because both differences change sign: a = 4, b = 2, v = 3 gives
    // 0.5.
    const float n = (v - a) / (b - a);
    return n < 0.0f ? 0.0f : (n > 1.0f ? 1.0f : n);
}

}  // namespace

float GroundHeight::GetGroundHeight(engine::Vector3 worldPos) {
    BaseGroundHeightManager* provider = BaseGroundHeightManager::live();
    return provider != nullptr ? provider->GetGroundHeight(worldPos) : 0.0f;
}

engine::Vector3 GroundHeight::GetGroundPosition(engine::Vector3 worldPos) {
    worldPos.y = GetGroundHeight(worldPos);
    return worldPos;
}

void BaseGroundHeightArea::OnValidate() {
    // nearbyint follows the current rounding mode, by default halves to even: 2.5 becomes 2 and
    // 3.5 becomes 4.
    start = {std::nearbyint(start.x), std::nearbyint(start.y)};
    end = {std::nearbyint(end.x), std::nearbyint(end.y)};
}

float CurveGroundHeightArea::GetHeight(engine::Vector2 normalizedPos) {
    const engine::Vector2 d = VectorExt::Vector2ForAngleGame(direction);
    // The projection can leave the range 0 to 1: with d = (0.707, 0.707) the corner (1, 1) gives
    // about 1.41. The curve is evaluated there as it is, and only its result is clamped. A clamped
    // value of 0.25 with heights 2 to 6 yields 3.
    const float t = engine::Vector2::Dot(normalizedPos, d);
    float c = curve.Evaluate(t);
    c = c < 0.0f ? 0.0f : (c > 1.0f ? 1.0f : c);
    return heightRange.x + (heightRange.y - heightRange.x) * c;
}

void GroundHeightManager::Awake() {
    BaseGroundHeightManager::Awake();
    GenerateGrid();
}

void GroundHeightManager::GenerateGrid() {
    // A negative count becomes an empty grid; cast directly to size_t it would ask for an enormous
    // one.
    const int nx = gridCountX > 0 ? gridCountX : 0;
    const int ny = gridCountY > 0 ? gridCountY : 0;
    areaGrid.assign(static_cast<size_t>(ny),
                    std::vector<BaseGroundHeightArea*>(static_cast<size_t>(nx), nullptr));
    // Which area fills which cell is settled here once. Changes to the areas, their corners or the
    // grid counts need another call before the cells reflect them.
    for (BaseGroundHeightArea* area : node().GetComponentsInChildren<BaseGroundHeightArea>(false)) {
        // Corners truncate toward zero (saturating; NaN is 0); only the cells inside the grid are
        // walked, so a far-off or huge authored area costs no more than the grid itself.
        const int x0 = std::max(intarith::FloatToInt(std::fmin(area->start.x, area->end.x)), 0);
        const int x1 = std::min(intarith::FloatToInt(std::fmax(area->start.x, area->end.x)), nx);
        const int y0 = std::max(intarith::FloatToInt(std::fmin(area->start.y, area->end.y)), 0);
        const int y1 = std::min(intarith::FloatToInt(std::fmax(area->start.y, area->end.y)), ny);
        // Upper bounds are exclusive and the corners may come in either order: start.x = 3 with
        // end.x = 1 fills columns 1 and 2.
        for (int x = x0; x < x1; ++x) {
            for (int y = y0; y < y1; ++y) areaGrid[y][x] = area;
        }
    }
}

// The grid is centred on the manager. With areaSize.x = 10 and 4 columns, local x of -5, 0 and 5
// gives 0, 2 and 4, and 4 is already outside.
engine::Vector2 GroundHeightManager::GetGridCoord(engine::Vector2 localPos) const {
    return {static_cast<float>(gridCountX) * (localPos.x / areaSize.x + 0.5f),
            static_cast<float>(gridCountY) * (localPos.y / areaSize.y + 0.5f)};
}

// Inverse of GetGridCoord: coordinate 2 of 4 columns gives local 0 again.
engine::Vector2 GroundHeightManager::GetCoordLocalPosition(engine::Vector2 gridCoord) const {
    return {areaSize.x * (gridCoord.x / static_cast<float>(gridCountX) - 0.5f),
            areaSize.y * (gridCoord.y / static_cast<float>(gridCountY) - 0.5f)};
}

float GroundHeightManager::GetGroundHeight(engine::Vector3 position) {
    const engine::Transform& t = transform();
    const engine::Vector3 local =
        normalizedDirection ? position - t.position() : t.InverseTransformPoint(position);
    const engine::Vector2 g = GetGridCoord({local.x, local.z});
    // Negated comparisons so that NaN counts as outside.
    if (!(g.x >= 0.0f && g.x < static_cast<float>(gridCountX))) return undefiendHeight;
    if (!(g.y >= 0.0f && g.y < static_cast<float>(gridCountY))) return undefiendHeight;
    const int cx = Cell(g.x), cy = Cell(g.y);
    // The grid's real dimensions are checked as well, because the public counts can change after
    // GenerateGrid built it.
    if (cy < 0 || cy >= static_cast<int>(areaGrid.size()) || cx < 0 ||
        cx >= static_cast<int>(areaGrid[cy].size()))
        return undefiendHeight;
    BaseGroundHeightArea* area = areaGrid[cy][cx];
    if (area == nullptr) return undefiendHeight;
    // Uses the fractional coordinate rather than the cell number, so height varies smoothly within
    // and across the cells of one area.
    const engine::Vector2 n{Normalized(area->start.x, area->end.x, g.x),
                            Normalized(area->start.y, area->end.y, g.y)};
    return area->GetHeight(n);
}

void MeshGroundHeight::Awake() {
    BaseGroundHeightManager::Awake();
    Init();
}

void MeshGroundHeight::Init() {
    const int nx = gridXCount > 0 ? gridXCount : 0;
    const int ny = gridYCount > 0 ? gridYCount : 0;
    gridIndex.assign(static_cast<size_t>(ny), std::vector<std::vector<int>>(static_cast<size_t>(nx)));
    for (int y = 0; y < ny; ++y) {
        for (int x = 0; x < nx; ++x) {
            // The serialized buckets are flattened row by row: with 3 columns, x = 1 and y = 2 is
            // entry 7. Buckets beyond the end of the list stay empty.
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(nx) + static_cast<size_t>(x);
            if (i < gridIndexSerialization.size()) gridIndex[y][x] = gridIndexSerialization[i].list;
        }
    }
    // The position is read once, so moving the object later has no effect until Init runs again.
    // Only x and z are taken; the object's own height, rotation and scale do not enter the lookup.
    const engine::Vector3 p = transform().position();
    centerOffset = {p.x, p.z};
}

// Twice the signed area of the triangle p1, p2, p3: positive when they run counter-clockwise, zero
// when they lie on one line. For (0,0), (1,0), (0,1) it is 1.
float MeshGroundHeight::sign(engine::Vector2 p1, engine::Vector2 p2, engine::Vector2 p3) {
    return (p1.x - p3.x) * (p2.y - p3.y) - (p2.x - p3.x) * (p1.y - p3.y);
}

bool MeshGroundHeight::PointInTriangle(engine::Vector2 p, engine::Vector2 a, engine::Vector2 b,
                                       engine::Vector2 c) {
    // Inside when no two signs disagree: a zero sign (a point on an edge) sides with the other two,
    // whichever way the triangle winds. Comparing only "< 0" would drop edge points of clockwise
    // triangles, so a point on the edge two such triangles share fell through to the default height.
    const float d1 = sign(p, a, b), d2 = sign(p, b, c), d3 = sign(p, c, a);
    const bool hasNegative = d1 < 0.0f || d2 < 0.0f || d3 < 0.0f;
    const bool hasPositive = d1 > 0.0f || d2 > 0.0f || d3 > 0.0f;
    return !(hasNegative && hasPositive);
}

// p is relative to centerOffset. The result is the position of the triangle's first corner in
// indecies, not a running triangle number, and the first match in the bucket wins.
int MeshGroundHeight::GetTriangleInternal(engine::Vector2 p) const {
    const int x = Cell((p.x - gridMin.x) / gridSize.x);
    const int y = Cell((p.y - gridMin.y) / gridSize.y);
    if (x < 0 || y < 0 || y >= static_cast<int>(gridIndex.size()) ||
        x >= static_cast<int>(gridIndex[y].size()))
        return -1;
    const size_t count = coords.size();
    for (int t : gridIndex[y][x]) {
        // Baked data may be inconsistent, so a triangle that reaches past the index or vertex list
        // is skipped rather than read.
        if (t < 0 || static_cast<size_t>(t) + 2 >= indecies.size()) continue;
        const int i0 = indecies[t], i1 = indecies[t + 1], i2 = indecies[t + 2];
        if (i0 < 0 || i1 < 0 || i2 < 0 || static_cast<size_t>(i0) >= count ||
            static_cast<size_t>(i1) >= count || static_cast<size_t>(i2) >= count)
            continue;
        if (!PointInTriangle(p, coords[i0], coords[i1], coords[i2])) continue;
        // A triangle of no area "contains" only the points of its line, and its plane has no
        // height there (the interpolation would divide by zero): such a point belongs to a real
        // neighbour, which holds it by the edge rule.
        const engine::Vector2 e1 = coords[i1] - coords[i0], e2 = coords[i2] - coords[i0];
        if (e1.x * e2.y - e1.y * e2.x == 0.0f) continue;
        return t;
    }
    return -1;
}

int MeshGroundHeight::GetTriangle(engine::Vector3 worldPos) const {
    return GetTriangleInternal(engine::Vector2(worldPos.x, worldPos.z) - centerOffset);
}

// point is in world coordinates; the offset is removed here. The triangle must have an area, or
// den is zero. With A (0,0), B (2,0), C (0,2) at heights 0, 2, 4 and q = (1, 0.5), den is 4, s is
// 0.5 and r is 0.25, so the height is 0 + 1 + 1 = 2.
float MeshGroundHeight::GetHeightInTriangle(int a, int b, int c, engine::Vector2 point) {
    const auto valid = [this](int i) {
        return i >= 0 && static_cast<size_t>(i) < coords.size() && static_cast<size_t>(i) < heights.size();
    };
    if (!valid(a) || !valid(b) || !valid(c)) return defaultHeight;
    const engine::Vector2 A = coords[a], B = coords[b], C = coords[c];
    const engine::Vector2 q = point - centerOffset;
    const engine::Vector2 e1 = B - A, e2 = C - A, v = q - A;
    auto cross = [](engine::Vector2 m, engine::Vector2 n) { return m.x * n.y - m.y * n.x; };
    const float den = cross(e1, e2);
    const float s = cross(v, e2) / den;
    const float r = cross(e1, v) / den;
    pickingA = A;
    pickingB = B;
    pickingC = C;
    return heights[a] + s * (heights[b] - heights[a]) + r * (heights[c] - heights[a]);
}

float MeshGroundHeight::GetGroundHeight(engine::Vector3 worldPos) {
    const engine::Vector2 w{worldPos.x, worldPos.z};
    const int t = GetTriangleInternal(w - centerOffset);
    if (t < 0) return defaultHeight;
    const int i0 = indecies[t], i1 = indecies[t + 1], i2 = indecies[t + 2];
    // The search has already checked the indices against coords, but heights is a separate list
    // and may be shorter.
    if (static_cast<size_t>(std::max({i0, i1, i2})) >= heights.size()) return defaultHeight;
    // Passes w without the offset removed, since GetHeightInTriangle subtracts it itself; passing
    // the shifted point would subtract it twice.
    return GetHeightInTriangle(i0, i1, i2, w);
}
