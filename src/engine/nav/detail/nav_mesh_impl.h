// Inside of NavMeshData: the Detour tile cache, mesh and query, and the dynamic obstacles with their
// queued changes. Shared by the bake and the run-time half of NavMeshData.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>
#include <recastnavigation/Recast.h>

#include "engine/nav/nav_mesh_data.h"

namespace engine {

namespace navdetail {

/// Keeps tile layers as they are: the layers of a battle level are small, and a copy costs no
/// decompression when a switched obstacle rebuilds its tiles.
struct CopyCompressor : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed,
                      int maxCompressedSize, int* compressedSize) override;
    dtStatus decompress(const unsigned char* compressed, int compressedSize, unsigned char* buffer,
                        int maxBufferSize, int* bufferSize) override;
};

/// Gives every walkable polygon the ground area and the walk flag (a polygon without flags is
/// skipped by every query), and notes a tile with more polygons than a tile may address.
struct PolygonFlagger : dtTileCacheMeshProcess {
    int maxPolysPerTile = 0;
    bool overflowed = false;
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
};

/// Recast's log, kept for the message of a failed bake.
class BakeContext : public rcContext {
public:
    BakeContext() : rcContext(true) {}
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override;
};

inline constexpr unsigned short kWalkFlag = 1;
inline constexpr unsigned char kGroundArea = 0;
/// Tile-cache requests per batch: each touches at most DT_MAX_TOUCHED_TILES tiles, and the cache
/// rebuilds at most 64 distinct tiles per batch (more are silently left stale).
inline constexpr int kRequestsPerBatch = 8;
/// Pieces one dynamic box obstacle may be cut into.
inline constexpr std::size_t kMaxObstaclePieces = 64;

struct DetourDeleter {
    void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

/// One tile-cache obstacle: an axis-aligned box, a box turned about the up axis, or a cylinder.
struct ObstaclePiece {
    unsigned char type = DT_OBSTACLE_BOX;
    float a[3] = {};  // box: bmin; oriented box: centre; cylinder: bottom centre
    float b[3] = {};  // box: bmax; oriented box: half extents; cylinder: (radius, height, -)
    float yawRadians = 0.0f;
};

}  // namespace navdetail

struct NavMeshData::Impl {
    std::string name;
    NavMeshBuildSettings settings;
    float bmin[3] = {};
    float bmax[3] = {};
    int tilesX = 0;
    int tilesZ = 0;

    // The cache keeps pointers to these three: they live as long as it does.
    navdetail::CopyCompressor compressor;
    dtTileCacheAlloc allocator;
    navdetail::PolygonFlagger flagger;
    std::unique_ptr<dtTileCache, navdetail::DetourDeleter> tileCache;
    std::unique_ptr<dtNavMesh, navdetail::DetourDeleter> navMesh;
    std::unique_ptr<dtNavMeshQuery, navdetail::DetourDeleter> query;
    dtQueryFilter filter;

    struct Obstacle {
        std::string label;
        std::vector<navdetail::ObstaclePiece> pieces;
        std::vector<dtObstacleRef> refs;  // pieces the cache holds
    };
    std::map<int, Obstacle> obstacles;
    struct Change {
        bool add;
        int handle;
        std::vector<dtObstacleRef> refs;  // a removal's pieces, taken when it was queued
    };
    std::vector<Change> pending;
    int nextHandle = 1;
    std::uint64_t version = 0;

    /// The pieces that carve `shape` (expanded by the agent), or an empty list with an error logged.
    std::vector<navdetail::ObstaclePiece> Pieces(const NavObstacleShape& shape, const std::string& label);
    int TouchedTiles(const navdetail::ObstaclePiece& piece) const;
    dtStatus Submit(const navdetail::ObstaclePiece& piece, dtObstacleRef* ref);
    /// Runs the cache until every request is processed and every touched tile rebuilt.
    void Drain();
    void Flush();
    void LogError(const std::string& message) const;
};

}  // namespace engine
