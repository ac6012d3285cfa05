// The outline of something that blocks sight, built once into a mesh of edge quads that the sight
// mask renderer extrudes into shadows: baked into world space, or kept local and drawn with a live
// matrix when the object moves.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/matrix4x4.h"
#include "engine/mesh.h"
#include "engine/vector2.h"
#include "engine/vector3.h"

class SightOccluderMesh;

/// What a scene piece offers to the sight masks.
class ISightOccluder {
public:
    virtual ~ISightOccluder() = default;
    virtual SightOccluderMesh* occluderMesh() = 0;
};

class SightOccluderMesh : public engine::Component {
public:
    /// Outline points in the object's local (x, z).
    std::vector<engine::Vector2> vertices;
    /// Authored; not read by the outline.
    std::int32_t circleSectors = 16;
    /// The outline closes from the last point back to the first.
    bool loop = false;
    /// The object moves: the mesh stays local and is drawn with occluderMatrix.
    bool dynamic = false;
    engine::Vector3 scale{1.0f, 1.0f, 1.0f};
    engine::Matrix4x4 occluderMatrix = engine::Matrix4x4::identity();

    /// The built mesh; none before Start or without vertices.
    engine::Mesh* mesh() const { return m_mesh.get(); }
    /// occluderMatrix = translation (x, 0, z) of the world position, the world rotation, `scale`.
    void UpdateMatrix();
    /// Builds the edge quads: one per edge (n − 1 edges, n with loop), 4 vertices and 6 indices each.
    void BuildMesh();

    void Start() override { BuildMesh(); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    std::unique_ptr<engine::Mesh> m_mesh;
};

/// Keeps a dynamic outline's matrix on its object every rendered frame, after the frame updates.
class SightOccluderMeshUpdater : public engine::Component {
public:
    void Awake() override;
    void LateUpdate() override;
    SightOccluderMesh* occluderMesh() const { return m_occluderMesh.get(); }

private:
    engine::Ref<SightOccluderMesh> m_occluderMesh;
};
