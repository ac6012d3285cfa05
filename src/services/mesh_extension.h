// Welding of a mesh's vertex positions: the debug meshes that outline areas share corners between
// triangles, and their outline drawing wants each corner once.
#pragma once

#include <vector>

#include "engine/mesh.h"
#include "engine/vector3.h"

struct MeshExtension {
    /// Clears both lists, then fills filterVerts with the mesh's distinct vertex positions (first
    /// occurrence order, exact component equality: no tolerance) and filterTriangles with the mesh's
    /// triangle indices (every sub-mesh, in order) remapped onto filterVerts. Linear search per
    /// vertex: meant for small debug meshes. A triangle index outside the vertices (left by shrinking
    /// the vertices after setting triangles) throws ArgumentException and leaves both lists empty.
    static void FilterVertsTriangles(const engine::Mesh& mesh, std::vector<engine::Vector3>& filterVerts,
                                     std::vector<int>& filterTriangles);
};
