/*
 * Stores geometry for a mesh and keeps its arrays consistent: colours and texture coordinates are
 * empty or match the vertices in number, and triangle lists are checked against the vertex count
 * when they are stored. Vertices therefore go in first, then colours, coordinates and triangles. A
 * loaded asset fills the fields directly through VisitFields, so OnAfterLoad repeats the checks
 * and works out the bounds.
 */
#include "engine/mesh.h"

#include <string>

#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/type_registry.h"

namespace engine {
namespace {

// An empty list passes. With 4 vertices, {0, 1, 3} passes, {0, 1, 4} fails on the 4, and {0, 1}
// fails on its length.
void CheckTriangles(const std::vector<int>& triangles, std::size_t vertexCount) {
    if (triangles.size() % 3 != 0)
        throw ArgumentException("a triangle list holds three indices per triangle; got " +
                                std::to_string(triangles.size()));
    for (int i : triangles)
        if (i < 0 || static_cast<std::size_t>(i) >= vertexCount)
            throw ArgumentOutOfRangeException("triangle index " + std::to_string(i) + " is outside the " +
                                              std::to_string(vertexCount) + " vertices");
}

}  // namespace

Mesh::Mesh() : subMeshes_(1) {}
Mesh::~Mesh() = default;

void Mesh::set_vertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    // Four new vertices in place of four keep the old colours; five drop them, since one colour
    // per vertex could no longer hold.
    if (colors_.size() != vertices_.size()) colors_.clear();
    if (uv_.size() != vertices_.size()) uv_.clear();
    RecalculateBounds();
}

void Mesh::set_colors(std::vector<Color> colors) {
    if (!colors.empty() && colors.size() != vertices_.size())
        throw ArgumentException("a mesh has one colour per vertex");
    colors_ = std::move(colors);
}

void Mesh::set_uv(std::vector<Vector2> uv) {
    if (!uv.empty() && uv.size() != vertices_.size())
        throw ArgumentException("a mesh has one texture coordinate per vertex");
    uv_ = std::move(uv);
}

void Mesh::set_subMeshCount(int count) {
    if (count < 0) throw ArgumentOutOfRangeException("subMeshCount must not be negative");
    subMeshes_.resize(static_cast<std::size_t>(count));
}

std::vector<int> Mesh::triangles() const {
    std::vector<int> all;
    for (auto& s : subMeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

void Mesh::set_triangles(std::vector<int> triangles) {
    CheckTriangles(triangles, vertices_.size());
    // Sub-meshes beyond the first are discarded here, whatever subMeshCount was.
    subMeshes_.assign(1, std::move(triangles));
}

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount())
        throw IndexOutOfRangeException("sub-mesh index out of range");
    return subMeshes_[static_cast<std::size_t>(subMesh)];
}

void Mesh::SetTriangles(std::vector<int> triangles, int subMesh) {
    if (subMesh < 0 || subMesh >= subMeshCount())
        throw IndexOutOfRangeException("sub-mesh index out of range");
    // The check runs before the move, so a rejected list leaves the sub-mesh's old triangles in
    // place.
    CheckTriangles(triangles, vertices_.size());
    subMeshes_[static_cast<std::size_t>(subMesh)] = std::move(triangles);
}

void Mesh::Clear() {
    vertices_.clear();
    colors_.clear();
    uv_.clear();
    // One empty sub-mesh remains, as after construction, so SetTriangles with index 0 works
    // straight away.
    subMeshes_.assign(1, {});
    bounds_ = Bounds();
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
    Vector3 mn = vertices_[0], mx = vertices_[0];
    for (const Vector3& v : vertices_) {
        mn = Vector3::Min(mn, v);
        mx = Vector3::Max(mx, v);
    }
    bounds_.SetMinMax(mn, mx);
}

void Mesh::VisitFields(FieldVisitor& v) {
    v.Field("vertices", vertices_);
    v.Field("colors", colors_);
    v.Field("uv", uv_);
    v.Field("triangles", subMeshes_);
}

void Mesh::OnAfterLoad() {
    if (subMeshes_.empty()) subMeshes_.resize(1);
    if (!colors_.empty() && colors_.size() != vertices_.size())
        throw ArgumentException("a mesh has one colour per vertex");
    if (!uv_.empty() && uv_.size() != vertices_.size())
        throw ArgumentException("a mesh has one texture coordinate per vertex");
    for (auto& s : subMeshes_) CheckTriangles(s, vertices_.size());
    // The bounds are not among the visited fields, so they have to be derived from the loaded
    // vertices.
    RecalculateBounds();
}

}  // namespace engine

FRAY_REGISTER_TYPE(engine::Mesh, "Mesh", "Engine/Mesh");
