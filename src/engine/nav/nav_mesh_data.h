// A baked navigation mesh: the level's walkable area in tiles, the queries the bots make (paths,
// nearest points) and the dynamic obstacles that carve it at run time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/bounds.h"
#include "engine/exception.h"
#include "engine/nav/nav_level.h"
#include "engine/nav/nav_mesh_build_settings.h"
#include "engine/nav/nav_mesh_path.h"
#include "engine/vector3.h"

namespace engine {

/// A bake that the navigation library could not finish (out of memory, a tile beyond its limits).
class NavMeshBakeException : public Exception {
public:
    explicit NavMeshBakeException(const std::string& message) : Exception(message) {}
    const char* TypeName() const noexcept override { return "NavMeshBakeException"; }
};

/// The nearest point of the mesh to a position.
struct NavMeshHit {
    Vector3 position;
    float distance = 0.0f;
    bool hit = false;
    /// The mesh polygon the point lies on (0 for none); a hint for the next search nearby.
    std::uint64_t polygon = 0;
};

/// A dynamic obstacle in world space. A box is `size` (its full extent on its local axes) around
/// `center`, turned by `yaw` degrees about the up axis; a cylinder is `radius` around the vertical
/// axis through `center`, `height` tall, centred on it. The mesh keeps the agent's radius clear of
/// it, and every floor where the agent's body would overlap it is closed.
struct NavObstacleShape {
    enum class Kind { Box, Cylinder };
    Kind kind = Kind::Box;
    Vector3 center;
    Vector3 size = Vector3::one();
    float yaw = 0.0f;
    float radius = 0.5f;
    float height = 2.0f;

    friend bool operator==(const NavObstacleShape&, const NavObstacleShape&) = default;
};

class NavMeshData {
public:
    /// Bakes the level. Throws DataError for level data that cannot be used (ValidateNavLevel, or a
    /// level too large for the tile grid), ArgumentException for settings out of range and
    /// NavMeshBakeException when the navigation library fails.
    static std::unique_ptr<NavMeshData> Bake(const NavLevelData& level,
                                             const NavMeshBuildSettings& settings = {});
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    const std::string& name() const;
    const NavMeshBuildSettings& settings() const;
    /// The box the tiles cover: the floors' extent, with a margin of the agent's height above.
    Bounds bounds() const;
    int tileCount() const;
    int polygonCount() const;

    /// The path from the mesh point nearest `source` to the one nearest `target` (both searched
    /// within the settings' query extents). True with a complete or partial path; false, with the
    /// path invalid, when either end is not near the mesh. Pending obstacle changes are applied
    /// first, so the answer depends only on the mesh, its obstacles and the two points.
    /// `sourcePolygon` is a polygon the source probably lies over (the one its last search found);
    /// the target's is the one `path` found last. Such a hint never changes an answer: it is taken
    /// only where it is provably the polygon the search would pick (see AnswerFromPolygon).
    bool CalculatePath(Vector3 source, Vector3 target, NavMeshPath& path, std::uint64_t sourcePolygon = 0);
    /// The mesh point nearest `position` no farther than `maxDistance`.
    bool SamplePosition(Vector3 position, NavMeshHit& hit, float maxDistance);
    /// The mesh point nearest `position` within the settings' query extents (as a path's ends).
    bool FindNearest(Vector3 position, NavMeshHit& hit);
    /// The same answer, tried first from `nearPolygon` and its neighbours (a hint as for
    /// CalculatePath).
    bool FindNearest(Vector3 position, NavMeshHit& hit, std::uint64_t nearPolygon);
    /// True, with the nearest search's answer in `hit`, when `polygon` is bound to be the one the
    /// search within the query extents picks for `position`: the point is over it within the
    /// climb height (a distance of 0, which no other polygon can beat), more than 1 cm inside its
    /// edges (so no other polygon of its layer, or of another tile, lies under it), and no other
    /// layer of its tile comes within the climb height (plus half a metre) of it. False says
    /// nothing about the answer. Pending obstacle changes are applied first.
    bool AnswerFromPolygon(Vector3 position, std::uint64_t polygon, NavMeshHit& hit);

    /// Queues a carving obstacle and returns its handle (never 0); `label` names it in messages.
    /// A box that spans more tiles than one obstacle can touch is carved in pieces. A shape that is
    /// not finite, a cylinder that spans too many tiles, or an obstacle beyond the mesh's capacity
    /// is logged as an error and carves nothing (its handle stays valid).
    int AddObstacle(const NavObstacleShape& shape, const std::string& label = {});
    /// Queues the removal of an obstacle; an unknown handle is ignored.
    void RemoveObstacle(int handle);
    int obstacleCount() const;
    bool hasPendingChanges() const;
    /// Rebuilds the tiles that queued obstacle changes touch, in the order they were made.
    void ApplyPendingChanges();
    /// Counts obstacle changes (queued or applied): a path older than the current version may
    /// run through an obstacle that has appeared since, or around one that has gone.
    std::uint64_t version() const;

    /// The tiles' data, in tile order: two bakes of the same input give the same bytes.
    std::vector<std::uint8_t> SnapshotTiles() const;

    struct Impl;

private:
    explicit NavMeshData(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
