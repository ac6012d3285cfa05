#include "engine/nav/nav_mesh_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <recastnavigation/DetourCommon.h>

#include "engine/nav/detail/nav_mesh_impl.h"

namespace engine {

namespace {

// Polygons a path may pass through; a longer corridor ends the path where it stops (partial).
constexpr int kMaxPathPolygons = 1024;

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// How far inside a polygon's edges a point must lie for the polygon to answer a nearest search
// alone: far above the float error of the edge tests on a level's scale.
constexpr float kInsideMargin = 0.01f;
// The height gap beyond the climb that another layer of the tile must keep from the point: the
// layer's polygons lie inside its header's height range, with room for rounding.
constexpr float kLayerGap = 0.5f;
// Layers of one tile looked at; a tile with more is searched in full.
constexpr int kMaxTileLayers = 32;

// Whether `at` lies inside the polygon, farther than the margin from each of its edges (on the
// ground plane). The polygon is convex: a point on the inner side of every edge's line, farther
// than the margin from each line, is inside and farther than the margin from each edge. The
// lines' sides are read from the cross products of edge and point, whichever the winding.
bool InsideByMargin(const dtMeshTile& tile, const dtPoly& poly, const float* at) {
    const int count = poly.vertCount;
    const float margin = kInsideMargin * kInsideMargin;
    int side = 0;
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const float* a = &tile.verts[poly.verts[j] * 3];
        const float* b = &tile.verts[poly.verts[i] * 3];
        const float ex = b[0] - a[0];
        const float ez = b[2] - a[2];
        const float cross = ex * (at[2] - a[2]) - ez * (at[0] - a[0]);
        // Beyond the margin from the line: cross^2 > margin^2 * |edge|^2 (false for a zero edge).
        if (!(cross * cross > margin * (ex * ex + ez * ez))) return false;
        const int s = cross > 0.0f ? 1 : -1;
        if (side != 0 && s != side) return false;
        side = s;
    }
    return side != 0;
}

// The library's closest point on the polygon for a point inside it by the margin (its height
// query), without the query's reference checks: the polygon's detail triangles, walked as the
// library walks them (the first detail triangle that takes the point, by the library's own
// function), so the height has the same bits. The library first tests the point against the
// polygon (`dtPointInPolygon`, a crossing count), and for such a point that test passes, so it is
// not made again: the point is inside, so exactly one edge that straddles its depth (the test's
// half-open rule is exact) crosses to its right, and each crossing lies at least the margin, as
// far as the point is from that edge's line, from the point along the ray, while the rounding of
// the crossing's place is some micrometres on a level's scale. False when the point is not over
// the polygon. A point that no triangle takes gets the library's whole query.
bool ClosestPointOver(const NavMeshData::Impl& impl, dtPolyRef ref, const dtMeshTile& tile,
                      const dtPoly& poly, const float* at, float* closest) {
    const int count = poly.vertCount;
    const dtPolyDetail& detail = tile.detailMeshes[&poly - tile.polys];
    for (int j = 0; j < detail.triCount; ++j) {
        const unsigned char* t = &tile.detailTris[(detail.triBase + j) * 4];
        const float* v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = t[k] < count ? &tile.verts[poly.verts[t[k]] * 3]
                                : &tile.detailVerts[(detail.vertBase + (t[k] - count)) * 3];
        float h;
        if (dtClosestHeightPointTriangle(at, v[0], v[1], v[2], h)) {
            dtVcopy(closest, at);
            closest[1] = h;
            return true;
        }
    }
    bool over = false;
    return dtStatusSucceed(impl.query->closestPointOnPoly(ref, at, closest, &over)) && over;
}

// Whether Detour's nearest search from `at` within `extents` is bound to answer `ref`, and its
// answer point then. The search takes the first polygon of the least distance, where a point
// over a polygon within the tile's climb height has distance 0: if `ref` is such a polygon and
// no other can be at distance 0, `ref` is the answer whatever the search order, and its point
// is `ref`'s closest point, computed by the same call the search makes. Another polygon has a
// distance above 0 when the point lies outside it by a margin: the polygons of one tile layer do
// not overlap, tiles at other grid places cover other ground, and so a point farther than the
// margin inside `ref`'s edges lies outside all of them. Only the other layers of `ref`'s tile can
// lie over or under it, and they are cleared by their height range.
bool NearestIsPolygon(const NavMeshData::Impl& impl, dtPolyRef ref, const dtMeshTile& tile,
                      const dtPoly& poly, const float* at, const float* extents, float* nearest) {
    // The filter's own test (Detour keeps it out of the library's exports).
    const bool passes = (poly.flags & impl.filter.getIncludeFlags()) != 0 &&
                        (poly.flags & impl.filter.getExcludeFlags()) == 0;
    if (poly.getType() != DT_POLYTYPE_GROUND || !passes || tile.header == nullptr) return false;
    const float climb = tile.header->walkableClimb;
    // The point over the polygon at its height must lie in the search box.
    if (!(climb <= extents[1]) || !(kInsideMargin < extents[0]) || !(kInsideMargin < extents[2]))
        return false;
    if (!InsideByMargin(tile, poly, at)) return false;
    float closest[3];
    if (!ClosestPointOver(impl, ref, tile, poly, at, closest)) return false;
    // The search's own distance of a point over a polygon: 0 within the climb.
    if (dtAbs(at[1] - closest[1]) - climb > 0.0f) return false;
    const dtMeshTile* layers[kMaxTileLayers];
    const int layerCount = impl.navMesh->getTilesAt(tile.header->x, tile.header->y, layers, kMaxTileLayers);
    if (layerCount >= kMaxTileLayers) return false;
    for (int i = 0; i < layerCount; ++i) {
        const dtMeshTile* other = layers[i];
        if (other == &tile || other->header == nullptr || other->header->polyCount == 0) continue;
        const bool below = other->header->bmax[1] + kLayerGap < at[1] - climb;
        const bool above = other->header->bmin[1] - kLayerGap > at[1] + climb;
        if (!below && !above) return false;
    }
    dtVcopy(nearest, closest);
    return true;
}

// The polygon, of `hint` and its neighbours, that the nearest search from `at` is bound to answer
// (0 for none), with its answer point.
dtPolyRef NearestAmongHintAndNeighbours(const NavMeshData::Impl& impl, dtPolyRef hint, const float* at,
                                        const float* extents, float* nearest) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (hint == 0 || dtStatusFailed(impl.navMesh->getTileAndPolyByRef(hint, &tile, &poly))) return 0;
    if (NearestIsPolygon(impl, hint, *tile, *poly, at, extents, nearest)) return hint;
    // A bot that has walked on stands on a neighbour, most of the time.
    for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
        const dtPolyRef next = tile->links[k].ref;
        const dtMeshTile* nextTile = nullptr;
        const dtPoly* nextPoly = nullptr;
        if (next == 0 || dtStatusFailed(impl.navMesh->getTileAndPolyByRef(next, &nextTile, &nextPoly)))
            continue;
        if (NearestIsPolygon(impl, next, *nextTile, *nextPoly, at, extents, nearest)) return next;
    }
    return 0;
}

// The nearest polygon and point within the query extents, from the hint when it answers.
bool Nearest(const NavMeshData::Impl& impl, const float* at, const float* extents, dtPolyRef hint,
             dtPolyRef& ref, float* nearest) {
    ref = NearestAmongHintAndNeighbours(impl, hint, at, extents, nearest);
    if (ref != 0) return true;
    return dtStatusSucceed(impl.query->findNearestPoly(at, extents, &impl.filter, &ref, nearest)) && ref != 0;
}

// A hint of the public API as a polygon reference; one that does not fit names no polygon.
dtPolyRef HintRef(std::uint64_t polygon) {
    const auto ref = static_cast<dtPolyRef>(polygon);
    return static_cast<std::uint64_t>(ref) == polygon ? ref : 0;
}

// The box of a point search: the settings' query extents around the point.
struct SearchBox {
    SearchBox(const NavMeshBuildSettings& s, Vector3 point)
        : extents{s.queryExtentHorizontal, s.queryExtentVertical, s.queryExtentHorizontal},
          at{point.x, point.y, point.z} {}
    float extents[3];
    float at[3];
};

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

bool NavMeshData::CalculatePath(Vector3 source, Vector3 target, NavMeshPath& path,
                                std::uint64_t sourcePolygon) {
    impl_->Flush();
    path.ClearCorners();
    const dtPolyRef targetHint = HintRef(path.targetPolygon_);
    path.targetPolygon_ = 0;
    if (!Finite(source) || !Finite(target)) return false;
    const SearchBox from(impl_->settings, source), to(impl_->settings, target);
    dtNavMeshQuery& query = *impl_->query;
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (!Nearest(*impl_, from.at, from.extents, HintRef(sourcePolygon), startRef, start)) return false;
    if (!Nearest(*impl_, to.at, to.extents, targetHint, endRef, end)) return false;
    path.targetPolygon_ = endRef;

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
    hit = {point, distance, true, ref};
    return true;
}

bool NavMeshData::FindNearest(Vector3 position, NavMeshHit& hit) {
    return FindNearest(position, hit, 0);
}

bool NavMeshData::FindNearest(Vector3 position, NavMeshHit& hit, std::uint64_t nearPolygon) {
    impl_->Flush();
    hit = NavMeshHit{};
    if (!Finite(position)) return false;
    const SearchBox box(impl_->settings, position);
    dtPolyRef ref = 0;
    float nearest[3];
    if (!Nearest(*impl_, box.at, box.extents, HintRef(nearPolygon), ref, nearest)) return false;
    const Vector3 point(nearest[0], nearest[1], nearest[2]);
    hit = {point, Vector3::Distance(point, position), true, ref};
    return true;
}

bool NavMeshData::AnswerFromPolygon(Vector3 position, std::uint64_t polygon, NavMeshHit& hit) {
    impl_->Flush();
    hit = NavMeshHit{};
    if (!Finite(position)) return false;
    const SearchBox box(impl_->settings, position);
    float nearest[3];
    const dtPolyRef ref = HintRef(polygon);
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (ref == 0 || dtStatusFailed(impl_->navMesh->getTileAndPolyByRef(ref, &tile, &poly)) ||
        !NearestIsPolygon(*impl_, ref, *tile, *poly, box.at, box.extents, nearest))
        return false;
    const Vector3 point(nearest[0], nearest[1], nearest[2]);
    hit = {point, Vector3::Distance(point, position), true, polygon};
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
