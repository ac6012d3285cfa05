// The bake: every tile of the level is rasterised, its static obstacles marked and its walkable area
// eroded by the agent's radius, then split into height layers that the tile cache keeps; the tile
// cache builds the mesh tiles from them, and rebuilds them when dynamic obstacles change.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <recastnavigation/DetourCommon.h>

#include "engine/data_error.h"
#include "engine/format.h"
#include "engine/nav/detail/nav_mesh_impl.h"

namespace engine {

namespace {

using navdetail::BakeContext;

// Two thirds of the span bits: room for the floors, the agent above them and the margins.
constexpr int kMaxHeightCells = RC_SPAN_MAX_HEIGHT / 3 * 2;
// Limits the tile grid before any tile is rasterised, so that floors lying far apart fail early
// instead of costing a long bake.
constexpr int kMaxGridTiles = 1024;
// 4096 layers need 12 tile bits, which leaves 10 of the 22 shared bits for polygons. A higher
// limit would shrink the polygons a tile may hold; see polyBits in NavMeshData::Bake.
constexpr int kMaxLayers = 4096;
// Size of the node pool a path search works with; a search that runs out of nodes gives a partial
// result.
constexpr int kQueryNodes = 4096;
constexpr float kHeightMargin = 0.5f;

// Whole cells of a length, robust to the float error of quotients such as 0.4 / 0.1.
int CellsCeil(float length, float cell) {
    // The small tolerance goes against the rounding: 4.0001 cells give 4 rather than 5, while 4.5
    // still give 5.
    return static_cast<int>(std::ceil(length / cell - 1e-3f));
}
// Here the tolerance is added: 3.9999 cells give 4 rather than 3, while 4.5 still give 4.
int CellsFloor(float length, float cell) {
    return static_cast<int>(std::floor(length / cell + 1e-3f));
}

// Recast allocates these types with its own functions, so each must go back through the matching
// free function and not through delete.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};
// Layer data comes from Detour's allocator and must return to it.
struct DetourFree {
    void operator()(unsigned char* p) const { dtFree(p); }
};
// One stored height layer. It owns its bytes until the tile cache accepts them, so a bake that
// throws midway still frees them.
struct LayerData {
    std::unique_ptr<unsigned char, DetourFree> data;
    int size = 0;
};

// Every floor's triangles in one list, turned to face up, with their plane bounds.
struct Geometry {
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<float> triBounds;  // min x, min z, max x, max z per triangle
    float bmin[3] = {};
    float bmax[3] = {};
};

// Joins the floors into one vertex and index list and measures their common bounds. The result
// feeds the tile grid in NavMeshData::Bake and the triangle selection in TileBaker::Bake.
Geometry Flatten(const NavLevelData& level) {
    Geometry g;
    bool first = true;
    for (const NavFloor& floor : level.floors) {
        // Triangle indices count from the start of their own floor. If earlier floors hold 10
        // vertices, index 2 of this one becomes 12.
        const int base = static_cast<int>(g.verts.size() / 3);
        for (const Vector3& v : floor.vertices) {
            const float p[3] = {v.x, v.y, v.z};
            g.verts.insert(g.verts.end(), p, p + 3);
            if (first) {
                rcVcopy(g.bmin, p);
                rcVcopy(g.bmax, p);
                first = false;
            }
            rcVmin(g.bmin, p);
            rcVmax(g.bmax, p);
        }
        for (const auto& t : floor.triangles) {
            int a = base + t[0], b = base + t[1], c = base + t[2];
            // These pointers stay valid because no vertex is appended while the floor's triangles
            // are handled.
            const float* va = &g.verts[static_cast<std::size_t>(a) * 3];
            const float* vb = &g.verts[static_cast<std::size_t>(b) * 3];
            const float* vc = &g.verts[static_cast<std::size_t>(c) * 3];
            float e0[3], e1[3], n[3];
            rcVsub(e0, vb, va);
            rcVsub(e1, vc, va);
            rcVcross(n, e0, e1);
            // Recast takes a triangle as walkable by the upward part of its normal, so one wound
            // the other way would count as a ceiling. For (0,0,0), (1,0,0), (0,0,1) the normal's y
            // is -1, and swapping the last two corners makes it 1.
            if (n[1] < 0.0f) std::swap(b, c);
            g.tris.insert(g.tris.end(), {a, b, c});
            // The corner pointers still follow the order before the swap, which does not matter
            // for a minimum and maximum.
            g.triBounds.insert(g.triBounds.end(),
                               {std::min({va[0], vb[0], vc[0]}), std::min({va[2], vb[2], vc[2]}),
                                std::max({va[0], vb[0], vc[0]}), std::max({va[2], vb[2], vc[2]})});
        }
    }
    return g;
}

// Plane bounds of a static obstacle.
void ObstacleBounds(const NavStaticObstacle& o, float* mn, float* mx) {
    // Index 0 is x and index 1 is z, because plane points hold z in their y member.
    if (o.shape == NavStaticObstacle::Shape::Cylinder) {
        mn[0] = o.center.x - o.radius;
        mn[1] = o.center.y - o.radius;
        mx[0] = o.center.x + o.radius;
        mx[1] = o.center.y + o.radius;
        return;
    }
    // The bounds start from the first corner, so a footprint needs at least one point.
    mn[0] = mx[0] = o.footprint[0].x;
    mn[1] = mx[1] = o.footprint[0].y;
    for (const Vector2& p : o.footprint) {
        mn[0] = std::min(mn[0], p.x);
        mn[1] = std::min(mn[1], p.y);
        mx[0] = std::max(mx[0], p.x);
        mx[1] = std::max(mx[1], p.y);
    }
}

// Turns one grid tile at a time into compressed height layers. It keeps references to the level,
// geometry, config and origin, which must outlive it and stay unchanged during the bake. The
// vectors at the end are scratch space, refilled for a tile or obstacle to save allocations.
class TileBaker {
public:
    TileBaker(const NavLevelData& level, const Geometry& geometry, const rcConfig& config,
              const float* origin, navdetail::CopyCompressor& compressor)
        : level_(level), geometry_(geometry), base_(config), origin_(origin), compressor_(compressor) {}

    // Appends the layers of tile (tx, tz) to out: none when no walkable ground remains there,
    // several when floors lie above one another. The Recast steps depend on their order, since
    // each one reads the areas or spans the one before it left.
    void Bake(int tx, int tz, std::vector<LayerData>& out) {
        rcConfig cfg = base_;
        const float tileWidth = static_cast<float>(cfg.tileSize) * cfg.cs;
        const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
        // The tile is widened by the border on all sides, so that erosion at its edge sees the
        // neighbouring ground. With 48 cells of 0.2 m, a border of 6 cells and origin 0, tile 1
        // covers 9.6 to 19.2 m and is rasterised from 8.4 to 20.4 m. The height range comes
        // unchanged from the base config.
        cfg.bmin[0] = origin_[0] + static_cast<float>(tx) * tileWidth - border;
        cfg.bmin[2] = origin_[2] + static_cast<float>(tz) * tileWidth - border;
        cfg.bmax[0] = origin_[0] + static_cast<float>(tx + 1) * tileWidth + border;
        cfg.bmax[2] = origin_[2] + static_cast<float>(tz + 1) * tileWidth + border;

        tris_.clear();
        for (std::size_t t = 0; t * 3 < geometry_.tris.size(); ++t) {
            const float* b = &geometry_.triBounds[t * 4];
            // A box overlap test in x and z, with touching edges included. It may keep a triangle
            // that misses the tile, which costs time but adds nothing, as the rasteriser clips to
            // the heightfield.
            if (b[0] <= cfg.bmax[0] && b[2] >= cfg.bmin[0] && b[1] <= cfg.bmax[2] && b[3] >= cfg.bmin[2])
                tris_.insert(tris_.end(), &geometry_.tris[t * 3], &geometry_.tris[t * 3] + 3);
        }
        // A tile without floors is normal in a level that is not rectangular, so it adds no layers
        // and raises no error.
        if (tris_.empty()) return;
        const int triCount = static_cast<int>(tris_.size() / 3);
        const int vertCount = static_cast<int>(geometry_.verts.size() / 3);

        std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
        if (!solid ||
            !rcCreateHeightfield(&ctx_, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
            Fail(tx, tz, "could not allocate the heightfield");
        // The marking step writes walkable triangles alone and leaves the rest as they are, so the
        // areas have to start as unwalkable, also when the vector is reused.
        areas_.assign(static_cast<std::size_t>(triCount), RC_NULL_AREA);
        rcMarkWalkableTriangles(&ctx_, cfg.walkableSlopeAngle, geometry_.verts.data(), vertCount,
                                tris_.data(), triCount, areas_.data());
        if (!rcRasterizeTriangles(&ctx_, geometry_.verts.data(), vertCount, tris_.data(), areas_.data(),
                                  triCount, *solid, cfg.walkableClimb))
            Fail(tx, tz, "could not rasterise the floors");
        // This filter comes first because it can make spans walkable again, for example a kerb no
        // higher than the climb. Run later, it could reopen spans that the ledge and headroom
        // filters had closed.
        rcFilterLowHangingWalkableObstacles(&ctx_, cfg.walkableClimb, *solid);
        rcFilterLedgeSpans(&ctx_, cfg.walkableHeight, cfg.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&ctx_, cfg.walkableHeight, *solid);

        std::unique_ptr<rcCompactHeightfield, HeightfieldDeleter> chf(rcAllocCompactHeightfield());
        if (!chf || !rcBuildCompactHeightfield(&ctx_, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
            Fail(tx, tz, "could not build the compact heightfield");
        // The compact heightfield stands on its own, so the solid one is freed before further
        // memory is taken.
        solid.reset();
        // Obstacles are marked before the erosion, so that it keeps the agent's radius off them too.
        MarkObstacles(cfg, *chf);
        if (!rcErodeWalkableArea(&ctx_, cfg.walkableRadius, *chf))
            Fail(tx, tz, "could not erode the walkable area");

        std::unique_ptr<rcHeightfieldLayerSet, HeightfieldDeleter> layers(rcAllocHeightfieldLayerSet());
        // The split cuts the border off again, so neighbouring tiles meet without overlapping. A
        // tile whose ground is wholly closed succeeds here with zero layers.
        if (!layers || !rcBuildHeightfieldLayers(&ctx_, *chf, cfg.borderSize, cfg.walkableHeight, *layers))
            Fail(tx, tz, "could not split the tile into height layers");
        for (int i = 0; i < layers->nlayers; ++i) {
            const rcHeightfieldLayer& layer = layers->layers[i];
            dtTileCacheLayerHeader header{};
            header.magic = DT_TILECACHE_MAGIC;
            header.version = DT_TILECACHE_VERSION;
            header.tx = tx;
            // Detour's tile y runs along the world's z axis.
            header.ty = tz;
            header.tlayer = i;
            dtVcopy(header.bmin, layer.bmin);
            dtVcopy(header.bmax, layer.bmax);
            // The header keeps cell counts in single bytes. A layer is as wide as the tile without
            // its border, so the tile size has to stay within 255 cells.
            header.width = static_cast<unsigned char>(layer.width);
            header.height = static_cast<unsigned char>(layer.height);
            header.minx = static_cast<unsigned char>(layer.minx);
            header.maxx = static_cast<unsigned char>(layer.maxx);
            header.miny = static_cast<unsigned char>(layer.miny);
            header.maxy = static_cast<unsigned char>(layer.maxy);
            header.hmin = static_cast<unsigned short>(layer.hmin);
            header.hmax = static_cast<unsigned short>(layer.hmax);
            unsigned char* data = nullptr;
            int size = 0;
            if (dtStatusFailed(dtBuildTileCacheLayer(&compressor_, &header, layer.heights, layer.areas,
                                                     layer.cons, &data, &size)))
                Fail(tx, tz, "could not store a height layer");
            // Ownership is taken at once, so the buffer is freed if a later layer or tile throws.
            out.push_back({std::unique_ptr<unsigned char, DetourFree>(data), size});
        }
    }

private:
    // Adds the last error Recast logged to the message, because its functions return no more than
    // success or failure.
    [[noreturn]] void Fail(int tx, int tz, const std::string& what) const {
        throw NavMeshBakeException(Format("navigation bake of '{0}', tile ({1}, {2}): {3}{4}", level_.name,
                                          tx, tz, what,
                                          ctx_.lastError.empty() ? "" : " (" + ctx_.lastError + ")"));
    }

    // Closes the cells under the level's static obstacles. The areas it sets to null are also what
    // the following erosion widens by the agent's radius, so no radius is added here.
    void MarkObstacles(const rcConfig& cfg, rcCompactHeightfield& chf) {
        // Taken from the whole-cell height, so it agrees with the headroom Recast uses rather than
        // with the unrounded setting.
        const float agentHeight = static_cast<float>(cfg.walkableHeight) * cfg.ch;
        for (const NavStaticObstacle& o : level_.obstacles) {
            float mn[2], mx[2];
            ObstacleBounds(o, mn, mx);
            // The test uses the widened tile: an obstacle lying wholly in the border can still
            // push the erosion into the tile.
            if (mn[0] > cfg.bmax[0] || mx[0] < cfg.bmin[0] || mn[1] > cfg.bmax[2] || mx[1] < cfg.bmin[2])
                continue;
            // Closed wherever the agent's body, standing on the floor, would overlap the obstacle.
            const float low = std::max(o.bottom - agentHeight, cfg.bmin[1] - 1.0f);
            // With a bottom at 2 m, a top at 3 m and an agent of 1.8 m, the closed band is 0.2 to
            // 3 m: a floor at 0 stays open, while one at 0.5 is closed because the head would
            // reach 2.3 m. The limits one metre outside the tile's height range change no cell and
            // keep extreme heights from overflowing when they are turned into cells.
            const float high = std::min(o.top, cfg.bmax[1] + 1.0f);
            // After the clamping, an obstacle far above or below the tile ends up with an inverted
            // band and closes nothing.
            if (low > high) continue;
            if (o.shape == NavStaticObstacle::Shape::Cylinder) {
                // Recast takes a cylinder by its base and height, hence low as the position and
                // the band's extent as the height.
                const float pos[3] = {o.center.x, low, o.center.y};
                rcMarkCylinderArea(&ctx_, pos, o.radius, high - low, RC_NULL_AREA, chf);
                continue;
            }
            polygon_.clear();
            // The corner's y is a filler; the height band is given by low and high.
            for (const Vector2& p : o.footprint) polygon_.insert(polygon_.end(), {p.x, 0.0f, p.y});
            rcMarkConvexPolyArea(&ctx_, polygon_.data(), static_cast<int>(o.footprint.size()), low, high,
                                 RC_NULL_AREA, chf);
        }
    }

    const NavLevelData& level_;
    const Geometry& geometry_;
    const rcConfig& base_;
    const float* origin_;
    navdetail::CopyCompressor& compressor_;
    BakeContext ctx_;
    std::vector<int> tris_;
    std::vector<unsigned char> areas_;
    std::vector<float> polygon_;
};

}  // namespace

// Builds the whole navigation mesh: it checks the input, fixes the grid in whole cells, bakes the
// tiles into layers, hands them to the tile cache, lets the cache build the mesh and opens a query
// on it. Levels whose floors cannot be baked raise DataError, while failing steps and exceeded
// layer limits raise NavMeshBakeException. Nothing is returned half built.
std::unique_ptr<NavMeshData> NavMeshData::Bake(const NavLevelData& level,
                                               const NavMeshBuildSettings& settings) {
    // Both checks precede the divisions by cell size and the indexing of floor vertices below.
    settings.Validate();
    ValidateNavLevel(level);
    auto impl = std::make_unique<Impl>();
    impl->name = level.name;
    impl->settings = settings;
    const Geometry geometry = Flatten(level);

    rcConfig cfg{};
    cfg.cs = settings.cellSize;
    cfg.ch = settings.cellHeight;
    cfg.walkableSlopeAngle = settings.agentSlope;
    // Height and radius round up and the climb rounds down, so rounding does not let the agent
    // through where it would not fit. With 0.2 m cells, a radius of 0.5 m becomes 3 cells and a
    // climb of 0.5 m becomes 2.
    cfg.walkableHeight = CellsCeil(settings.agentHeight, cfg.ch);
    cfg.walkableClimb = CellsFloor(settings.agentClimb, cfg.ch);
    cfg.walkableRadius = CellsCeil(settings.agentRadius, cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = settings.tileSize;
    // Erosion reaches walkableRadius cells inwards, so the border must be at least that wide;
    // three more cells are padding. A radius of 3 gives a border of 6, and a tile of 48 cells is
    // rasterised 60 wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.width;

    // The lower corner serves as the origin of the baker's grid, the tile cache and the mesh
    // alike. All three must use the same one, or tile coordinates would stop matching.
    rcVcopy(impl->bmin, geometry.bmin);
    rcVcopy(impl->bmax, geometry.bmax);
    impl->bmin[1] -= kHeightMargin;
    // Raised by the agent's height, so that the space above the highest floor belongs to the field
    // too.
    impl->bmax[1] += static_cast<float>(cfg.walkableHeight) * cfg.ch + kHeightMargin;
    cfg.bmin[1] = impl->bmin[1];
    cfg.bmax[1] = impl->bmax[1];

    // Sizes in double: the floors may lie far apart, and a float cell count could overflow.
    const double tileWidth = static_cast<double>(cfg.tileSize) * cfg.cs;
    const double spanX = static_cast<double>(impl->bmax[0]) - impl->bmin[0];
    const double spanZ = static_cast<double>(impl->bmax[2]) - impl->bmin[2];
    // A span of 30 m with tiles of 9.6 m is 3.125 tiles, so 4. The lower limit of one covers
    // floors with no extent along an axis.
    const double tilesX = std::max(1.0, std::ceil(spanX / tileWidth));
    const double tilesZ = std::max(1.0, std::ceil(spanZ / tileWidth));
    if (tilesX * tilesZ > kMaxGridTiles)
        throw DataError(level.name, "/floors",
                        Format("the floors span {0:0.##} x {1:0.##} m: more than {2} tiles of {3:0.##} m",
                               spanX, spanZ, kMaxGridTiles, tileWidth));
    const double spanY = static_cast<double>(impl->bmax[1]) - impl->bmin[1];
    // Recast packs span heights into a few bits, so a taller level would not fit its heightfield.
    // The message takes the agent's height off the limit, since the measured span includes it.
    if (spanY / cfg.ch > kMaxHeightCells)
        throw DataError(level.name, "/floors",
                        Format("the floors span {0:0.##} m in height: more than {1:0.##} m", spanY,
                               static_cast<double>(kMaxHeightCells) * cfg.ch - cfg.walkableHeight * cfg.ch));
    impl->tilesX = static_cast<int>(tilesX);
    impl->tilesZ = static_cast<int>(tilesZ);

    std::vector<LayerData> layers;
    // The baker refers to cfg and impl->bmin directly, so both have to be final by now.
    TileBaker baker(level, geometry, cfg, impl->bmin, impl->compressor);
    for (int tz = 0; tz < impl->tilesZ; ++tz)
        for (int tx = 0; tx < impl->tilesX; ++tx) baker.Bake(tx, tz, layers);
    // Tiles may be empty one by one, but a level without a single layer has nothing to walk on and
    // is reported as a data error.
    if (layers.empty())
        throw DataError(
            level.name, "/floors",
            Format("no walkable area remains for an agent of radius {0} m and height {1} m: the floors "
                   "are too small, too steep or covered by obstacles",
                   settings.agentRadius, settings.agentHeight));
    if (layers.size() > static_cast<std::size_t>(kMaxLayers))
        throw NavMeshBakeException(Format("navigation bake of '{0}': {1} tile layers, more than {2}",
                                          level.name, layers.size(), kMaxLayers));

    // Tile and polygon numbers share 22 bits of a polygon reference. 300 layers round up to 512
    // tiles, which take 9 bits and leave 13, so a tile may hold 8192 polygons.
    const unsigned int maxTiles = dtNextPow2(static_cast<unsigned int>(layers.size()));
    const unsigned int tileBits = dtIlog2(maxTiles);
    const unsigned int polyBits = 22 - tileBits;  // 10 bits at least remain for the salt

    dtTileCacheParams cacheParams{};
    rcVcopy(cacheParams.orig, impl->bmin);
    cacheParams.cs = cfg.cs;
    cacheParams.ch = cfg.ch;
    cacheParams.width = cfg.tileSize;
    cacheParams.height = cfg.tileSize;
    // The cache turns these back into cells by truncation: half a cell more keeps the counts whole.
    cacheParams.walkableHeight = (static_cast<float>(cfg.walkableHeight) + 0.5f) * cfg.ch;
    cacheParams.walkableRadius = (static_cast<float>(cfg.walkableRadius) + 0.5f) * cfg.cs;
    cacheParams.walkableClimb = (static_cast<float>(cfg.walkableClimb) + 0.5f) * cfg.ch;
    cacheParams.maxSimplificationError = cfg.maxSimplificationError;
    cacheParams.maxTiles = static_cast<int>(maxTiles);
    cacheParams.maxObstacles = settings.maxObstacles;
    impl->tileCache.reset(dtAllocTileCache());
    if (!impl->tileCache || dtStatusFailed(impl->tileCache->init(&cacheParams, &impl->allocator,
                                                                 &impl->compressor, &impl->flagger)))
        throw NavMeshBakeException("navigation bake of '" + level.name +
                                   "': could not create the tile cache");
    for (LayerData& layer : layers) {
        // The flag makes the cache free the data with the tile. On failure the cache has not taken
        // it, so the unique_ptr must let go after success alone, or the bytes would leak or be
        // freed twice.
        if (dtStatusFailed(
                impl->tileCache->addTile(layer.data.get(), layer.size, DT_COMPRESSEDTILE_FREE_DATA, nullptr)))
            throw NavMeshBakeException("navigation bake of '" + level.name + "': could not add a tile layer");
        layer.data.release();  // the cache owns it now
    }

    dtNavMeshParams meshParams{};
    rcVcopy(meshParams.orig, impl->bmin);
    meshParams.tileWidth = static_cast<float>(tileWidth);
    meshParams.tileHeight = static_cast<float>(tileWidth);
    meshParams.maxTiles = static_cast<int>(maxTiles);
    meshParams.maxPolys = 1 << polyBits;
    // The flagger runs inside buildNavMeshTilesAt, so its limit must be set before the loop below.
    impl->flagger.maxPolysPerTile = meshParams.maxPolys;
    impl->navMesh.reset(dtAllocNavMesh());
    if (!impl->navMesh || dtStatusFailed(impl->navMesh->init(&meshParams)))
        throw NavMeshBakeException("navigation bake of '" + level.name + "': could not create the mesh");
    // Builds the mesh tiles of all layers at a grid position; positions without layers succeed and
    // add nothing.
    for (int tz = 0; tz < impl->tilesZ; ++tz)
        for (int tx = 0; tx < impl->tilesX; ++tx)
            if (dtStatusFailed(impl->tileCache->buildNavMeshTilesAt(tx, tz, impl->navMesh.get())))
                throw NavMeshBakeException(
                    Format("navigation bake of '{0}': could not build the mesh of tile ({1}, {2})",
                           level.name, tx, tz));
    if (impl->flagger.overflowed)
        throw NavMeshBakeException(Format("navigation bake of '{0}': a tile has more than {1} polygons",
                                          level.name, meshParams.maxPolys));

    // The query keeps a pointer to the mesh, so it is created once the mesh exists and must not be
    // used after it.
    impl->query.reset(dtAllocNavMeshQuery());
    if (!impl->query || dtStatusFailed(impl->query->init(impl->navMesh.get(), kQueryNodes)))
        throw NavMeshBakeException("navigation bake of '" + level.name + "': could not create the query");
    // PolygonFlagger gives this flag to the polygons it processes; without it the filter would
    // refuse them all.
    impl->filter.setIncludeFlags(navdetail::kWalkFlag);
    impl->filter.setExcludeFlags(0);
    return std::unique_ptr<NavMeshData>(new NavMeshData(std::move(impl)));
}

}  // namespace engine
