/*
 * Carves dynamic obstacles into the baked mesh and supplies the callbacks Detour and Recast need.
 * Pieces turns a shape into cylinders or boxes, each small enough for the tile cache, using
 * TouchedTiles to measure them. Flush takes the pending changes in order and passes them to the
 * cache through Submit, and Drain lets the cache rebuild the affected tiles. Obstacles that cannot
 * be carved are logged and left out rather than thrown.
 */
#include "engine/nav/detail/nav_mesh_impl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMeshBuilder.h>

#include "engine/format.h"
#include "engine/log.h"

namespace engine {

namespace navdetail {

// Stores layers unchanged, so both directions are a bounded copy and the stored size equals the
// original.
dtStatus CopyCompressor::compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed,
                                  int maxCompressedSize, int* compressedSize) {
    if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
}

dtStatus CopyCompressor::decompress(const unsigned char* compressed, int compressedSize,
                                    unsigned char* buffer, int maxBufferSize, int* bufferSize) {
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
}

// Called by the tile cache for a mesh tile before it is built, during the bake and on later
// rebuilds alike.
void PolygonFlagger::process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                             unsigned short* polyFlags) {
    if (params->polyCount > maxPolysPerTile) {
        // Polygon references would run into the tile bits; leave the tile out rather than alias it.
        overflowed = true;
        params->polyCount = 0;
        return;
    }
    for (int i = 0; i < params->polyCount; ++i) {
        // Replaces the cache's own area number with the engine's; the flag set below is the one
        // the query filter asks for.
        if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyAreas[i] = kGroundArea;
        polyFlags[i] = kWalkFlag;
    }
}

// Keeps the latest error alone, for TileBaker::Fail to quote; other log categories are dropped.
void BakeContext::doLog(const rcLogCategory category, const char* msg, const int len) {
    if (category == RC_LOG_ERROR && msg != nullptr && len > 0)
        lastError.assign(msg, static_cast<std::size_t>(len));
}

}  // namespace navdetail

namespace {

using navdetail::ObstaclePiece;

constexpr float kMaxObstacleCoordinate = 1.0e6f;

// Refuses NaN and infinity, and also finite values so large that turning them into tile or cell
// numbers could overflow.
bool Usable(float v) {
    return std::isfinite(v) && std::fabs(v) <= kMaxObstacleCoordinate;
}
bool Usable(Vector3 v) {
    return Usable(v.x) && Usable(v.y) && Usable(v.z);
}

std::string ShapeText(const NavObstacleShape& shape) {
    if (shape.kind == NavObstacleShape::Kind::Cylinder)
        return Format("cylinder at {0} of radius {1} and height {2}", shape.center, shape.radius,
                      shape.height);
    return Format("box at {0} of size {1}", shape.center, shape.size);
}

}  // namespace

void NavMeshData::Impl::LogError(const std::string& message) const {
    Debug::LogError("navigation mesh '" + name + "': " + message);
}

// Counts the tiles a piece would touch, without adding it. The cache records no more than
// DT_MAX_TOUCHED_TILES per obstacle and would leave the rest uncarved, so Pieces has to know
// beforehand.
int NavMeshData::Impl::TouchedTiles(const ObstaclePiece& piece) const {
    // The cache's own bounds of the obstacle, so that the count is the one it will use.
    dtTileCacheObstacle probe{};
    probe.type = piece.type;
    if (piece.type == DT_OBSTACLE_CYLINDER) {
        dtVcopy(probe.cylinder.pos, piece.a);
        probe.cylinder.radius = piece.b[0];
        probe.cylinder.height = piece.b[1];
    } else if (piece.type == DT_OBSTACLE_BOX) {
        dtVcopy(probe.box.bmin, piece.a);
        dtVcopy(probe.box.bmax, piece.b);
    } else {
        // The yaw is not passed on: the cache bounds a turned box by its longer half extent,
        // whatever the angle.
        dtVcopy(probe.orientedBox.center, piece.a);
        dtVcopy(probe.orientedBox.halfExtents, piece.b);
    }
    float mn[3], mx[3];
    tileCache->getObstacleBounds(&probe, mn, mx);
    dtCompressedTileRef found[DT_MAX_TOUCHED_TILES + 1];
    int count = 0;
    // Room for one more than the limit is enough to tell that a piece is too wide; the exact
    // number beyond that is not needed.
    tileCache->queryTiles(mn, mx, found, &count, DT_MAX_TOUCHED_TILES + 1);
    return count;
}

// Returns the cache obstacles that together cover the shape, or an empty list after logging why it
// carves nothing. Callers can therefore treat an empty result as an obstacle without effect.
std::vector<ObstaclePiece> NavMeshData::Impl::Pieces(const NavObstacleShape& shape,
                                                     const std::string& label) {
    const std::string who = label.empty() ? ShapeText(shape) : "'" + label + "'";
    const bool cylinder = shape.kind == NavObstacleShape::Kind::Cylinder;
    const bool sizesUsable = cylinder ? Usable(shape.radius) && Usable(shape.height) &&
                                            shape.radius >= 0.0f && shape.height >= 0.0f
                                      : Usable(shape.size) && Usable(shape.yaw);
    if (!Usable(shape.center) || !sizesUsable) {
        LogError("obstacle " + who + " has a position or size that is not a finite number (or beyond " +
                 Format("{0}", kMaxObstacleCoordinate) + " m); it carves nothing");
        return {};
    }
    const float radius = settings.agentRadius;
    const float agentHeight = settings.agentHeight;
    const float halfHeight = cylinder ? shape.height * 0.5f : std::fabs(shape.size.y) * 0.5f;
    // Closed wherever the agent's body, standing on the floor, would overlap the obstacle.
    const float low = shape.center.y - halfHeight - agentHeight;
    // For a box centred at y 1 with height 2 and an agent of 1.8 m, the band runs from -1.8 to 2.
    const float high = shape.center.y + halfHeight;

    if (cylinder) {
        ObstaclePiece piece;
        piece.type = DT_OBSTACLE_CYLINDER;
        piece.a[0] = shape.center.x;
        piece.a[1] = low;
        piece.a[2] = shape.center.z;
        // The baked layers are already eroded and are not eroded again on a rebuild, so the
        // agent's radius is added to the obstacle itself.
        piece.b[0] = shape.radius + radius;
        piece.b[1] = high - low;
        // A cylinder cannot be cut into smaller cylinders covering the same ground, so one that is
        // too wide is refused, while boxes are split below.
        if (TouchedTiles(piece) > DT_MAX_TOUCHED_TILES) {
            LogError("obstacle " + who + " is too wide for the mesh's tiles (a cylinder may touch at most " +
                     std::to_string(DT_MAX_TOUCHED_TILES) + "); it carves nothing");
            return {};
        }
        return {piece};
    }

    // A box turned by a whole quarter is axis-aligned: its carve is exact, not a turned grid test.
    float halfX = std::fabs(shape.size.x) * 0.5f + radius;
    float halfZ = std::fabs(shape.size.z) * 0.5f + radius;
    // Reducing to one turn first keeps the comparison with quarter turns exact enough for large
    // angles.
    const double yaw = std::fmod(static_cast<double>(shape.yaw), 360.0);
    const double quarters = std::round(yaw / 90.0);
    const bool aligned = std::fabs(yaw - quarters * 90.0) < 1e-4;
    // An odd number of quarters exchanges the sides: 90 and -270 degrees swap them, 180 does not.
    // After that the box counts as unturned.
    if (aligned && static_cast<long long>(std::fabs(quarters)) % 2 == 1) std::swap(halfX, halfZ);
    const double yawRadians = aligned ? 0.0 : yaw * std::numbers::pi / 180.0;
    // World directions of the local axes: x turns to (cos h, -sin h), z to (sin h, cos h).
    const float c = static_cast<float>(std::cos(yawRadians)), s = static_cast<float>(std::sin(yawRadians));

    struct Part {
        float x, z, hx, hz;
    };
    // Boxes still to be tested. One that touches few enough tiles becomes a piece, and any other
    // is replaced by its two halves, until none is left.
    std::vector<Part> work{{shape.center.x, shape.center.z, halfX, halfZ}};
    std::vector<ObstaclePiece> pieces;
    while (!work.empty()) {
        const Part part = work.back();
        work.pop_back();
        ObstaclePiece piece;
        const float cy = (low + high) * 0.5f, hy = (high - low) * 0.5f;
        if (aligned) {
            piece.type = DT_OBSTACLE_BOX;
            const float mn[3] = {part.x - part.hx, low, part.z - part.hz};
            const float mx[3] = {part.x + part.hx, high, part.z + part.hz};
            dtVcopy(piece.a, mn);
            dtVcopy(piece.b, mx);
        } else {
            piece.type = DT_OBSTACLE_ORIENTED_BOX;
            const float center[3] = {part.x, cy, part.z};
            const float half[3] = {part.hx, hy, part.hz};
            dtVcopy(piece.a, center);
            dtVcopy(piece.b, half);
            piece.yawRadians = static_cast<float>(yawRadians);
        }
        if (TouchedTiles(piece) <= DT_MAX_TOUCHED_TILES) {
            pieces.push_back(piece);
            continue;
        }
        // Counts the finished pieces, the waiting boxes and the two halves about to be added. As a
        // split raises the total by one, this limit also ends the loop for a huge box.
        if (pieces.size() + work.size() + 2 > navdetail::kMaxObstaclePieces) {
            LogError("obstacle " + who + " is too large for the mesh's tiles (more than " +
                     std::to_string(navdetail::kMaxObstaclePieces) + " pieces); it carves nothing");
            return {};
        }
        // Halve the longer side: two boxes that cover the same ground, each touching fewer tiles.
        if (part.hx >= part.hz) {
            // The halves sit a quarter of the full side from the centre. A half extent of 8 around
            // x 0 becomes two of 4 around -4 and 4, covering -8 to 0 and 0 to 8. For a turned box
            // the shift follows its local axis.
            const float q = part.hx * 0.5f;
            const float dx = aligned ? q : c * q, dz = aligned ? 0.0f : -s * q;
            work.push_back({part.x + dx, part.z + dz, q, part.hz});
            work.push_back({part.x - dx, part.z - dz, q, part.hz});
        } else {
            const float q = part.hz * 0.5f;
            const float dx = aligned ? 0.0f : s * q, dz = aligned ? q : c * q;
            work.push_back({part.x + dx, part.z + dz, part.hx, q});
            work.push_back({part.x - dx, part.z - dz, part.hx, q});
        }
    }
    return pieces;
}

// The meaning of a and b depends on the type: base with radius and height, two corners, or centre
// with half extents. The call only queues the obstacle; the mesh changes in Drain.
dtStatus NavMeshData::Impl::Submit(const ObstaclePiece& piece, dtObstacleRef* ref) {
    switch (piece.type) {
        case DT_OBSTACLE_CYLINDER:
            return tileCache->addObstacle(piece.a, piece.b[0], piece.b[1], ref);
        case DT_OBSTACLE_BOX:
            return tileCache->addBoxObstacle(piece.a, piece.b, ref);
        default:
            return tileCache->addBoxObstacle(piece.a, piece.b, piece.yawRadians, ref);
    }
}

// Runs the cache until the queued requests are processed and the touched tiles rebuilt.
void NavMeshData::Impl::Drain() {
    // Each call rebuilds one tile; the bound only guards against a cache that never settles.
    for (int guard = 0; guard < 100000; ++guard) {
        bool upToDate = false;
        const dtStatus status = tileCache->update(0.0f, navMesh.get(), &upToDate);
        // A failed tile has left the update list all the same; the others go on.
        if (dtStatusFailed(status)) LogError("a tile could not be rebuilt after an obstacle change");
        if (upToDate) break;
    }
    if (flagger.overflowed) {
        // Cleared so that the next drain reports its own overflow and not this one again.
        flagger.overflowed = false;
        LogError("an obstacle split a tile into more polygons than a tile may hold; that tile is left out");
    }
}

// Applies the pending changes in the order they were made and returns once the mesh reflects them.
// With nothing pending it costs nothing.
void NavMeshData::Impl::Flush() {
    if (pending.empty()) return;
    std::vector<Change> changes;
    // Swapping empties pending before the work starts, so the same changes are not applied twice.
    changes.swap(pending);
    int batch = 0;
    auto request = [&](auto&& call) {
        // The cache holds a fixed number of waiting requests, so they are drained in batches
        // before that queue fills up.
        if (batch == navdetail::kRequestsPerBatch) {
            Drain();
            batch = 0;
        }
        dtStatus status = call();
        // A full queue or a lack of free obstacle slots may clear once the waiting requests are
        // done, so the call is tried once more after a drain. Other failures go straight back to
        // the caller.
        if (dtStatusFailed(status) &&
            (dtStatusDetail(status, DT_BUFFER_TOO_SMALL) || dtStatusDetail(status, DT_OUT_OF_MEMORY))) {
            // The cache frees removed obstacles only once it has processed them.
            Drain();
            batch = 0;
            status = call();
        }
        if (!dtStatusFailed(status)) ++batch;
        return status;
    };
    for (Change& change : changes) {
        // A removal carries its own references and needs no entry in obstacles.
        if (!change.add) {
            for (dtObstacleRef ref : change.refs) request([&] { return tileCache->removeObstacle(ref); });
            continue;
        }
        auto it = obstacles.find(change.handle);
        // An obstacle that is no longer in the map when its addition comes up is skipped.
        if (it == obstacles.end()) continue;
        Obstacle& obstacle = it->second;
        for (const navdetail::ObstaclePiece& piece : obstacle.pieces) {
            dtObstacleRef ref = 0;
            if (dtStatusFailed(request([&] { return Submit(piece, &ref); }))) {
                LogError(
                    "more than " + std::to_string(settings.maxObstacles) +
                    " obstacle pieces at once; obstacle " +
                    (obstacle.label.empty() ? std::string("without a name") : "'" + obstacle.label + "'") +
                    " carves nothing");
                // An obstacle is carved whole or not at all: the pieces already accepted are taken
                // out again, and clearing refs keeps them from being removed a second time.
                for (dtObstacleRef added : obstacle.refs)
                    request([&] { return tileCache->removeObstacle(added); });
                obstacle.refs.clear();
                break;
            }
            obstacle.refs.push_back(ref);
        }
    }
    // Handles the last, partly filled batch.
    Drain();
}

}  // namespace engine
