// The authoring command of the mesh ground-height provider: bakes the ground mesh into the
// provider's coordinates, heights, triangle list and bucket grid.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/exception.h"
#include "engine/format.h"
#include "engine/log.h"
#include "math/geometry.h"
#include "physics/ground_height.h"

namespace {

// A grid beyond this many buckets is an authoring mistake (each bucket is a list in the scene file).
constexpr std::int64_t kMaxBuckets = 1 << 20;

// Rounded to two decimals for the log only; the bake itself works on the exact values.
std::string VectorText(engine::Vector2 p) {
    return engine::Format("({0:F2}, {1:F2})", p.x, p.y);
}

}  // namespace

// Works in three stages: check the mesh and bucket counts, build every result in locals, then move
// them into the members. A throw in the first two stages therefore changes no member.
void MeshGroundHeight::ReadMesh() {
    const engine::Mesh* source = mesh.get();
    const std::string who = "MeshGroundHeight " + node().name();
    if (source == nullptr) throw engine::ArgumentException(who + ": no mesh to read");
    const std::vector<engine::Vector3>& vertices = source->vertices();
    if (vertices.empty()) throw engine::ArgumentException(who + ": the mesh has no vertices");
    if (gridXCount < 1 || gridYCount < 1)
        throw engine::ArgumentException(
            engine::Format("{0}: bucket counts {1} x {2} must be at least 1", who, gridXCount, gridYCount));
    // Widened before multiplying, because 65536 x 65536 would wrap to 0 in 32 bits and slip under
    // the limit.
    const std::int64_t buckets = static_cast<std::int64_t>(gridXCount) * gridYCount;
    if (buckets > kMaxBuckets)
        throw engine::ArgumentException(engine::Format("{0}: {1} x {2} buckets exceed the limit of {3}", who,
                                                       gridXCount, gridYCount, kMaxBuckets));

    // Everything is checked and computed first, so a refused mesh leaves the provider as it was.
    std::vector<int> triangles = source->triangles();
    if (triangles.size() % 3 != 0)
        throw engine::ArgumentException(
            engine::Format("{0}: {1} triangle indices are not whole triangles", who, triangles.size()));
    // The loops below index newCoords with these values unchecked. The negative test comes first,
    // since a negative index cast to size_t would turn into a huge number.
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        if (triangles[i] < 0 || static_cast<std::size_t>(triangles[i]) >= vertices.size())
            throw engine::ArgumentException(
                engine::Format("{0}: triangle index {1} at {2} is outside the {3} vertices", who,
                               triangles[i], i, vertices.size()));
    }

    std::vector<engine::Vector2> newCoords(vertices.size());
    std::vector<float> newHeights(vertices.size());
    // The bounds start from vertex 0, which exists because an empty mesh was refused above.
    float minX = vertices[0].x, maxX = vertices[0].x, minZ = vertices[0].z, maxZ = vertices[0].z;
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        const engine::Vector3 p = vertices[k];
        // The ground plane is x and z, so a Vector2's y holds the mesh's z from here on, and the
        // mesh's y becomes the height.
        newCoords[k] = {p.x, p.z};
        newHeights[k] = p.y;
        if (p.x < minX) minX = p.x;
        if (p.x > maxX) maxX = p.x;
        if (p.z < minZ) minZ = p.z;
        if (p.z > maxZ) maxZ = p.z;
    }
    // Size of one bucket: x from -10 to 30 over 8 columns gives a width of 5.
    const engine::Vector2 size{(maxX - minX) / static_cast<float>(gridXCount),
                               (maxZ - minZ) / static_cast<float>(gridYCount)};
    const engine::Vector2 origin{minX, minZ};

    std::vector<IndexData> grid(static_cast<std::size_t>(buckets));
    std::int64_t entries = 0;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const int i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
        const engine::Vector2 a = newCoords[i0], b = newCoords[i1], c = newCoords[i2];
        engine::Debug::Log(engine::Format("Triangle {0} {1} {2} = {3} {4} {5}", i0, i1, i2, VectorText(a),
                                          VectorText(b), VectorText(c)));
        for (int y = 0; y < gridYCount; ++y) {
            for (int x = 0; x < gridXCount; ++x) {
                // Corners are computed from the origin each time, not by adding up sizes, so
                // neighbouring buckets get identical values for a shared corner.
                const auto corner = [&](int cx, int cy) {
                    return engine::Vector2{origin.x + static_cast<float>(cx) * size.x,
                                           origin.y + static_cast<float>(cy) * size.y};
                };
                // The corners are passed in order around the rectangle. A triangle is listed in
                // each bucket it overlaps, not just one.
                if (!Geometry::TriangleOverlapRect(a, b, c, corner(x, y), corner(x + 1, y),
                                                   corner(x + 1, y + 1), corner(x, y + 1)))
                    continue;
                // Buckets lie row by row: with 8 columns, x = 3 and y = 2 is bucket 19. The stored
                // value is the position of the triangle's first index, so the second triangle is
                // stored as 3, not 1.
                grid[static_cast<std::size_t>(y) * static_cast<std::size_t>(gridXCount) +
                     static_cast<std::size_t>(x)]
                    .list.push_back(static_cast<int>(t));
                ++entries;
            }
        }
    }

    indecies = std::move(triangles);
    coords = std::move(newCoords);
    heights = std::move(newHeights);
    gridSize = size;
    gridMin = origin;
    gridIndexSerialization = std::move(grid);
    // Average list length per bucket: 6 entries over 4 buckets give 1.5. The count checks keep the
    // divisor at 1 or more.
    avrageIndexCount = static_cast<float>(static_cast<double>(entries) / static_cast<double>(buckets));
}
