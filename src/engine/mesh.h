// A mesh: vertex positions with optional colours and texture coordinates, and triangle lists per
// sub-mesh. Built by code (ground-height and sight meshes) or loaded as a data asset
// ({"$type": "Mesh", "vertices": [[x, y, z], ...], "triangles": [[0, 1, 2, ...], ...]}, one index
// list per sub-mesh).
#pragma once

#include <vector>

#include "engine/asset.h"
#include "engine/bounds.h"
#include "engine/color.h"
#include "engine/vector2.h"
#include "engine/vector3.h"

namespace engine {

class Mesh : public Asset {
public:
    Mesh();
    ~Mesh() override;

    const std::vector<Vector3>& vertices() const { return vertices_; }
    /// Replacing the vertices drops colours and coordinates of another length.
    void set_vertices(std::vector<Vector3> vertices);
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    const std::vector<Color>& colors() const { return colors_; }
    /// Empty, or one colour per vertex (ArgumentException otherwise).
    void set_colors(std::vector<Color> colors);
    const std::vector<Vector2>& uv() const { return uv_; }
    void set_uv(std::vector<Vector2> uv);

    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void set_subMeshCount(int count);
    /// Triangles of every sub-mesh, in sub-mesh order, three indices per triangle.
    std::vector<int> triangles() const;
    /// One sub-mesh with these triangles.
    void set_triangles(std::vector<int> triangles);
    const std::vector<int>& GetTriangles(int subMesh) const;
    /// Checks the list (a multiple of 3, indices inside the vertices) and stores it.
    void SetTriangles(std::vector<int> triangles, int subMesh);
    void Clear();
    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();

    void VisitFields(FieldVisitor& v) override;
    /// Checks the loaded data as SetTriangles and set_colors would.
    void OnAfterLoad() override;

private:
    std::vector<Vector3> vertices_;
    std::vector<Color> colors_;
    std::vector<Vector2> uv_;
    std::vector<std::vector<int>> subMeshes_;
    Bounds bounds_;
};

}  // namespace engine
