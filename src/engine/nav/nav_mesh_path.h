// The answer of a path query: the corner points of the straight path from the start to the end,
// and whether it reaches the target.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/vector3.h"

namespace engine {

enum class NavMeshPathStatus {
    /// The path ends at the target.
    PathComplete = 0,
    /// The target cannot be reached: the path ends at the reachable point nearest to it.
    PathPartial = 1,
    /// No path: the start or the target is not near the mesh, or nothing was asked yet.
    PathInvalid = 2,
};

/// A path holds at most this many corners; a longer path lists its first corners only.
inline constexpr int kMaxPathCorners = 100;

class NavMeshPath {
public:
    /// Reserves the corner buffer once, so that queries reusing the path allocate nothing.
    NavMeshPath() { corners_.reserve(kMaxPathCorners); }

    NavMeshPathStatus status() const { return status_; }
    /// The corners from the start (on the mesh) to the end, at most kMaxPathCorners of them.
    const std::vector<Vector3>& corners() const { return corners_; }
    /// Copies the first corners into `results`; returns how many were copied.
    int GetCornersNonAlloc(std::span<Vector3> results) const;
    /// The point the path leads to: the target (on the mesh) or, for a partial path, the reachable
    /// point nearest to it. Also set when the corner list was cut.
    Vector3 end() const { return end_; }
    /// True when the straight path had more than kMaxPathCorners corners.
    bool cornersCut() const { return cornersCut_; }
    /// Length along the corners, plus the straight rest to end() when the list was cut.
    float length() const;
    /// Empties the path; its status becomes PathInvalid.
    void ClearCorners();

private:
    friend class NavMeshData;
    std::vector<Vector3> corners_;
    Vector3 end_;
    NavMeshPathStatus status_ = NavMeshPathStatus::PathInvalid;
    bool cornersCut_ = false;
    // The polygon the last query's target was found on: the next query's hint for its target
    // (a bot asks its way to the same spot, or to an enemy that has moved a little, again and again).
    std::uint64_t targetPolygon_ = 0;
};

}  // namespace engine
