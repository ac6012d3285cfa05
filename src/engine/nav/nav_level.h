// The authored input of a navigation bake: the level's walkable floors and its static obstacles,
// read from the level's JSON navigation file (format in docs/navigation.md) or built in code.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/vector2.h"
#include "engine/vector3.h"

namespace engine {

/// A walkable surface as triangles. Winding does not matter: a triangle facing down is turned up.
struct NavFloor {
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<std::array<int, 3>> triangles;
};

/// An area the agent never enters (a wall, a cliff, a pillar), from `bottom` to `top` in height.
/// A polygon footprint is convex, given as (x, z) points; a cylinder is a centre and a radius.
struct NavStaticObstacle {
    enum class Shape { Polygon, Cylinder };
    std::string name;
    Shape shape = Shape::Polygon;
    std::vector<Vector2> footprint;
    Vector2 center;
    float radius = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
};

struct NavLevelData {
    /// Shown in messages: the file or resource the data came from.
    std::string name;
    std::vector<NavFloor> floors;
    std::vector<NavStaticObstacle> obstacles;
};

/// Reads a navigation file's parsed JSON. Throws DataError, located by `file` and the JSON path, for
/// a missing or wrong value, a non-finite number, an index out of range, a level without floors or
/// a footprint that is not convex; unknown fields are logged as warnings.
NavLevelData ParseNavLevel(const nlohmann::json& root, const std::string& file);
/// Parses the text first (through the engine's one JSON entry).
NavLevelData ParseNavLevelText(std::string_view text, const std::string& file);

/// Checks data built in code by the same rules; the DataError's path names the element
/// ("/floors/0/vertices/3"). Bake calls it.
void ValidateNavLevel(const NavLevelData& level);

}  // namespace engine
