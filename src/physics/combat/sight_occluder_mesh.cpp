/*
 * Turns a flat outline into a mesh of edge quads and maintains the matrix that places it. A static
 * outline has the matrix applied to its points once, at build time; a dynamic one keeps local
 * points, and the updater refreshes only its matrix, never the mesh.
 */
#include "physics/combat/sight_occluder_mesh.h"

#include "engine/field_visitor.h"
#include "engine/node.h"
#include "engine/transform.h"
#include "engine/type_registry.h"

void SightOccluderMesh::UpdateMatrix() {
    const engine::Transform& t = transform();
    // Height is dropped, so the outline's origin stays on the ground plane whatever the object's
    // y.
    const engine::Vector3 p = t.position();
    occluderMatrix = engine::Matrix4x4::TRS({p.x, 0.0f, p.z}, t.rotation(), scale);
}

void SightOccluderMesh::BuildMesh() {
    if (vertices.empty()) return;
    const std::size_t n = vertices.size();
    // Four points give 4 edges when closed, or 3 when open, which means 12 vertices and 18
    // indices. A single open point gives 0 edges and an empty mesh.
    const std::size_t edges = loop ? n : n - 1;
    std::vector<engine::Vector3> points(4 * edges);
    std::vector<engine::Vector2> uv(4 * edges);
    std::vector<int> triangles(6 * edges);
    for (std::size_t i = 0; i < edges; ++i) {
        const engine::Vector2 a = vertices[i];
        const engine::Vector2 b = vertices[(i + 1) % n];
        const std::size_t k = 4 * i;
        points[k] = {a.x, 0.0f, a.y};
        points[k + 1] = {b.x, 0.0f, b.y};
        // The second pair repeats the first pair's positions; only v, 0 or 1, tells the copies
        // apart.
        points[k + 2] = {a.x, 0.0f, a.y};
        points[k + 3] = {b.x, 0.0f, b.y};
        uv[k] = {0.0f, 0.0f};
        uv[k + 1] = {1.0f, 0.0f};
        uv[k + 2] = {0.0f, 1.0f};
        uv[k + 3] = {1.0f, 1.0f};
        const int base = static_cast<int>(k);
        const int quad[6] = {base, base + 1, base + 2, base + 1, base + 2, base + 3};
        for (int j = 0; j < 6; ++j) triangles[6 * i + static_cast<std::size_t>(j)] = quad[j];
    }
    // The matrix must be current before the static branch bakes it into the points.
    UpdateMatrix();
    if (!dynamic)
        for (engine::Vector3& p : points) p = occluderMatrix.MultiplyPoint3x4(p);
    m_mesh = std::make_unique<engine::Mesh>();
    m_mesh->set_vertices(std::move(points));
    m_mesh->set_uv(std::move(uv));
    m_mesh->set_triangles(std::move(triangles));
}

void SightOccluderMesh::VisitFields(engine::FieldVisitor& v) {
    engine::Component::VisitFields(v);
    v.Field("vertices", vertices);
    v.Field("circleSectors", circleSectors);
    v.Field("loop", loop);
    v.Field("dynamic", dynamic);
    v.Field("scale", scale);
}

void SightOccluderMeshUpdater::Awake() {
    m_occluderMesh = node().GetComponent<SightOccluderMesh>();
}

void SightOccluderMeshUpdater::LateUpdate() {
    if (SightOccluderMesh* outline = m_occluderMesh.get()) outline->UpdateMatrix();
}
