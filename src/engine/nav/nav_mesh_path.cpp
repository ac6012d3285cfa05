/*
 * Copies out, measures and empties a stored path whose corner list may stop short of end_.
 */
#include "engine/nav/nav_mesh_path.h"

#include <algorithm>
#include <cstddef>

namespace engine {

int NavMeshPath::GetCornersNonAlloc(std::span<Vector3> results) const {
    const std::size_t n = std::min(results.size(), corners_.size());
    std::copy_n(corners_.begin(), n, results.begin());
    return static_cast<int>(n);
}

float NavMeshPath::length() const {
    float total = 0.0f;
    for (std::size_t i = 1; i < corners_.size(); ++i)
        total += Vector3::Distance(corners_[i - 1], corners_[i]);
    // Corners at 0, 2 and 4 m with end_ at 9 m give 4 + 5 = 9.
    if (cornersCut_ && !corners_.empty()) total += Vector3::Distance(corners_.back(), end_);
    return total;
}

void NavMeshPath::ClearCorners() {
    // clear() keeps the reserved capacity; targetPolygon_ is left alone and still serves as a
    // hint.
    corners_.clear();
    end_ = Vector3();
    status_ = NavMeshPathStatus::PathInvalid;
    cornersCut_ = false;
}

}  // namespace engine
