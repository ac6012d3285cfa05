/*
 * Merges vertices at exactly equal positions and rewrites the triangle indices to match. A first
 * pass collects the distinct positions along with a table from old to new index; a second sends
 * each triangle index through that table.
 */
#include "services/mesh_extension.h"

#include <cstddef>
#include <string>

#include "engine/exception.h"

namespace {

// The vector type's own == has a tolerance; welding needs exact equality.
bool SamePosition(const engine::Vector3& a, const engine::Vector3& b) {
    // Zero and minus zero compare equal, while a NaN component matches nothing, so such a vertex
    // keeps an entry of its own.
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

void MeshExtension::FilterVertsTriangles(const engine::Mesh& mesh, std::vector<engine::Vector3>& filterVerts,
                                         std::vector<int>& filterTriangles) {
    filterVerts.clear();
    filterTriangles.clear();
    const std::vector<engine::Vector3>& vertices = mesh.vertices();
    std::vector<int> remap(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        int found = -1;
        for (std::size_t j = 0; j < filterVerts.size(); ++j) {
            if (SamePosition(filterVerts[j], vertices[i])) {
                found = static_cast<int>(j);
                break;
            }
        }
        if (found < 0) {
            found = static_cast<int>(filterVerts.size());
            filterVerts.push_back(vertices[i]);
        }
        // Positions A, B, A give filterVerts A, B and remap 0, 1, 0, so a triangle index 2 becomes
        // 0.
        remap[i] = found;
    }
    // Shrinking a mesh's vertices does not recheck its triangles, so an index may lie outside them.
    for (int index : mesh.triangles()) {
        if (index < 0 || static_cast<std::size_t>(index) >= remap.size()) {
            filterVerts.clear();
            filterTriangles.clear();
            throw engine::ArgumentException("mesh triangle index " + std::to_string(index) +
                                            " is outside its " + std::to_string(remap.size()) + " vertices");
        }
        filterTriangles.push_back(remap[static_cast<std::size_t>(index)]);
    }
}
