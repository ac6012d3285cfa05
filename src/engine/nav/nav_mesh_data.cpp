#include "engine/nav/nav_mesh_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/nav/detail/nav_mesh_impl.h"

namespace engine {

namespace {

// Polygons a path may pass through; a longer corridor ends the path where it stops (partial).
constexpr int kMaxPathPolygons = 1024;

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

NavMeshData::NavMeshData(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

NavMeshData::~NavMeshData() {
    // The query refers to the mesh, and the cache's tiles to its allocator: free in that order.
    if (impl_) {
        impl_->query.reset();
        impl_->tileCache.reset();
        impl_->navMesh.reset();
    }
}

const std::string& NavMeshData::name() const {
    return impl_->name;
}
const NavMeshBuildSettings& NavMeshData::settings() const {
    return impl_->settings;
}

Bounds NavMeshData::bounds() const {
    Bounds b;
    b.SetMinMax(Vector3(impl_->bmin[0], impl_->bmin[1], impl_->bmin[2]),
                Vector3(impl_->bmax[0], impl_->bmax[1], impl_->bmax[2]));
    return b;
}

int NavMeshData::tileCount() const {
    int count = 0;
    const dtNavMesh& mesh = *impl_->navMesh;
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh.getTile(i); tile->header != nullptr) ++count;
    return count;
}

int NavMeshData::polygonCount() const {
    int count = 0;
    const dtNavMesh& mesh = *impl_->navMesh;
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh.getTile(i); tile->header != nullptr)
            count += tile->header->polyCount;
    return count;
}

bool NavMeshData::CalculatePath(Vector3 source, Vector3 target, NavMeshPath& path) {
    impl_->Flush();
    path.ClearCorners();
    if (!Finite(source) || !Finite(target)) return false;
    const NavMeshBuildSettings& s = impl_->settings;
    const float extents[3] = {s.queryExtentHorizontal, s.queryExtentVertical, s.queryExtentHorizontal};
    const float from[3] = {source.x, source.y, source.z};
    const float to[3] = {target.x, target.y, target.z};
    dtNavMeshQuery& query = *impl_->query;
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (dtStatusFailed(query.findNearestPoly(from, extents, &impl_->filter, &startRef, start)) ||
        startRef == 0)
        return false;
    if (dtStatusFailed(query.findNearestPoly(to, extents, &impl_->filter, &endRef, end)) || endRef == 0)
        return false;

    dtPolyRef polys[kMaxPathPolygons];
    int polyCount = 0;
    const dtStatus found =
        query.findPath(startRef, endRef, start, end, &impl_->filter, polys, &polyCount, kMaxPathPolygons);
    if (dtStatusFailed(found) || polyCount == 0) return false;
    const bool partial = dtStatusDetail(found, DT_PARTIAL_RESULT) || polys[polyCount - 1] != endRef;
    // A partial corridor ends short of the target: lead the path to its point nearest the target.
    if (partial) query.closestPointOnPoly(polys[polyCount - 1], end, end, nullptr);

    float corners[kMaxPathCorners * 3];
    int cornerCount = 0;
    const dtStatus straight = query.findStraightPath(start, end, polys, polyCount, corners, nullptr, nullptr,
                                                     &cornerCount, kMaxPathCorners, 0);
    if (dtStatusFailed(straight) || cornerCount == 0) return false;
    for (int i = 0; i < cornerCount; ++i)
        path.corners_.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    path.end_ = Vector3(end[0], end[1], end[2]);
    path.cornersCut_ = dtStatusDetail(straight, DT_BUFFER_TOO_SMALL);
    path.status_ = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

bool NavMeshData::SamplePosition(Vector3 position, NavMeshHit& hit, float maxDistance) {
    impl_->Flush();
    hit = NavMeshHit{};
    if (!Finite(position) || !(std::isfinite(maxDistance) && maxDistance > 0.0f)) return false;
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    const float at[3] = {position.x, position.y, position.z};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(impl_->query->findNearestPoly(at, extents, &impl_->filter, &ref, nearest)) || ref == 0)
        return false;
    const Vector3 point(nearest[0], nearest[1], nearest[2]);
    const float distance = Vector3::Distance(point, position);
    if (distance > maxDistance) return false;
    hit = {point, distance, true};
    return true;
}

bool NavMeshData::FindNearest(Vector3 position, NavMeshHit& hit) {
    impl_->Flush();
    hit = NavMeshHit{};
    if (!Finite(position)) return false;
    const NavMeshBuildSettings& s = impl_->settings;
    const float extents[3] = {s.queryExtentHorizontal, s.queryExtentVertical, s.queryExtentHorizontal};
    const float at[3] = {position.x, position.y, position.z};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(impl_->query->findNearestPoly(at, extents, &impl_->filter, &ref, nearest)) || ref == 0)
        return false;
    const Vector3 point(nearest[0], nearest[1], nearest[2]);
    hit = {point, Vector3::Distance(point, position), true};
    return true;
}

int NavMeshData::AddObstacle(const NavObstacleShape& shape, const std::string& label) {
    const int handle = impl_->nextHandle++;
    Impl::Obstacle obstacle;
    obstacle.label = label;
    obstacle.pieces = impl_->Pieces(shape, label);
    impl_->obstacles.emplace(handle, std::move(obstacle));
    impl_->pending.push_back({true, handle, {}});
    ++impl_->version;
    return handle;
}

void NavMeshData::RemoveObstacle(int handle) {
    auto it = impl_->obstacles.find(handle);
    if (it == impl_->obstacles.end()) return;
    auto queued = std::find_if(impl_->pending.begin(), impl_->pending.end(),
                               [handle](const Impl::Change& c) { return c.add && c.handle == handle; });
    if (queued != impl_->pending.end())
        impl_->pending.erase(queued);  // never reached the cache: nothing to undo
    else
        impl_->pending.push_back({false, handle, std::move(it->second.refs)});
    impl_->obstacles.erase(it);
    ++impl_->version;
}

int NavMeshData::obstacleCount() const {
    return static_cast<int>(impl_->obstacles.size());
}
bool NavMeshData::hasPendingChanges() const {
    return !impl_->pending.empty();
}
void NavMeshData::ApplyPendingChanges() {
    impl_->Flush();
}
std::uint64_t NavMeshData::version() const {
    return impl_->version;
}

std::vector<std::uint8_t> NavMeshData::SnapshotTiles() const {
    std::vector<std::uint8_t> bytes;
    const dtNavMesh& mesh = *impl_->navMesh;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile->header == nullptr || tile->data == nullptr) continue;
        bytes.insert(bytes.end(), tile->data, tile->data + tile->dataSize);
    }
    return bytes;
}

}  // namespace engine
