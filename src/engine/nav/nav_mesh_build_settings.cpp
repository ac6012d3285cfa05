/*
 * Lists the bake settings by name for a field visitor and rejects combinations outside the
 * accepted limits. Validate checks the single ranges first, because the tile and height limits
 * after them divide by cellSize and cellHeight, which by then are finite and at least 0.02.
 */
#include "engine/nav/nav_mesh_build_settings.h"

#include <cmath>
#include <string>

#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/format.h"

namespace engine {

namespace {

void CheckRange(const char* name, float value, float min, float max) {
    // Both ends of the range are accepted; NaN and infinity are refused.
    if (!(std::isfinite(value) && value >= min && value <= max))
        throw ArgumentException(
            Format("navigation setting {0} is {1} (expected {2} to {3})", name, value, min, max));
}

}  // namespace

void NavMeshBuildSettings::VisitFields(FieldVisitor& v) {
    v.Field("agentRadius", agentRadius);
    v.Field("agentHeight", agentHeight);
    v.Field("agentClimb", agentClimb);
    v.Field("agentSlope", agentSlope);
    v.Field("cellSize", cellSize);
    v.Field("cellHeight", cellHeight);
    v.Field("tileSize", tileSize);
    v.Field("maxObstacles", maxObstacles);
    v.Field("queryExtentHorizontal", queryExtentHorizontal);
    v.Field("queryExtentVertical", queryExtentVertical);
}

void NavMeshBuildSettings::Validate() const {
    CheckRange("agentRadius", agentRadius, 0.0f, 10.0f);
    CheckRange("agentHeight", agentHeight, 0.1f, 20.0f);
    CheckRange("agentClimb", agentClimb, 0.0f, 10.0f);
    CheckRange("agentSlope", agentSlope, 0.0f, 89.0f);
    CheckRange("cellSize", cellSize, 0.02f, 2.0f);
    CheckRange("cellHeight", cellHeight, 0.02f, 2.0f);
    CheckRange("queryExtentHorizontal", queryExtentHorizontal, 0.01f, 1000.0f);
    CheckRange("queryExtentVertical", queryExtentVertical, 0.01f, 1000.0f);
    // A tile layer is at most 255 cells wide, its border (the radius and 3 cells) included.
    const int border = static_cast<int>(std::ceil(agentRadius / cellSize - 1e-4f)) + 3;
    // The defaults give 0.5 / 0.125 = 4 cells, a border of 7 and a limit of 241. Subtracting 1e-4
    // keeps a quotient just over a whole number from adding a cell. A large radius on small cells
    // can make the limit negative, which refuses every tileSize.
    const int maxTile = 255 - 2 * border;
    if (tileSize < 16 || tileSize > maxTile)
        throw ArgumentException("navigation setting tileSize is " + std::to_string(tileSize) +
                                " (expected 16 to " + std::to_string(maxTile) +
                                " cells for this radius and cell size)");
    // Values within their own ranges can still fail together: a height of 20 over cells of 0.02 is
    // 1000 cells.
    if (agentHeight / cellHeight > 250.0f || agentClimb / cellHeight > 250.0f)
        throw ArgumentException(
            "navigation settings agentHeight and agentClimb must be below 250 cells of cellHeight");
    if (maxObstacles < 1 || maxObstacles > 4096)
        throw ArgumentException("navigation setting maxObstacles is " + std::to_string(maxObstacles) +
                                " (expected 1 to 4096)");
}

}  // namespace engine
