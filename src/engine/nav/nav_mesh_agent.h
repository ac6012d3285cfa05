// An agent on the navigation mesh: placed at a point (a jump, not a walk), it answers path queries
// from there and keeps a path to its destination up to date. It does not move by itself: the bots
// steer their heroes with input commands along the corners and place the agent again.
#pragma once

#include <cstdint>

#include "engine/component.h"
#include "engine/nav/nav_mesh_path.h"
#include "engine/ref.h"
#include "engine/vector3.h"

namespace engine {

class NavMeshSurface;

class NavMeshAgent : public Component {
public:
    /// The agent's size, authored with the level; the mesh is baked for its surface's settings.
    float radius = 0.5f;
    float height = 1.8f;
    /// Re-plan the path to the destination when the mesh has changed since it was planned.
    bool autoRepath = true;
    /// Warp also moves the node to the placed point.
    bool updatePosition = true;

    /// Tries to place the agent at the node's position (the node does not move).
    void OnEnable() override;
    /// Re-plans a stale path (see autoRepath).
    void Update() override;
    void VisitFields(FieldVisitor& v) override;

    /// Places the agent at the mesh point nearest `position`; false (and off the mesh) when no
    /// surface has a mesh near it. A destination that is set is planned again from there.
    bool Warp(Vector3 position);
    bool isOnNavMesh() const;
    /// The agent's point on the mesh (its last placement).
    Vector3 nextPosition() const { return position_; }

    /// The path from the agent to `target` into `path`; false, with the path invalid, when the agent
    /// is not on a mesh or the target is not near it. A partial path is still true.
    bool CalculatePath(Vector3 target, NavMeshPath& path) const;
    /// Plans and keeps a path to `target`; false when no path could be made (see CalculatePath).
    bool SetDestination(Vector3 target);
    /// Forgets the destination and the path.
    void ResetPath();

    Vector3 destination() const { return destination_; }
    bool hasPath() const { return path_.status() != NavMeshPathStatus::PathInvalid; }
    NavMeshPathStatus pathStatus() const { return path_.status(); }
    const NavMeshPath& path() const { return path_; }
    /// Distance along the path to its end; infinity without a path.
    float remainingDistance() const;
    /// The mesh has changed (obstacles, a new bake) since the path was planned.
    bool isPathStale() const;

private:
    NavMeshSurface* surface() const;
    bool Replan();
    /// The last placement answers `position` on `s` as it stands (see warpInput_).
    bool PlacedAtBy(Vector3 position, NavMeshSurface& s) const;
    Ref<NavMeshSurface> surface_;
    Vector3 position_;
    // The polygon position_ lies on: the hint of the next placement and of the paths from here.
    std::uint64_t polygon_ = 0;
    bool placed_ = false;
    bool hasDestination_ = false;
    Vector3 destination_;
    NavMeshPath path_;
    std::uint64_t pathGeneration_ = 0;
    std::uint64_t pathVersion_ = 0;
    // The point the last Warp placed the agent from (position_ is its answer) and the state of the
    // surface's mesh then. A bot places its agent where its hero stands, often the same point as
    // before: the same point on the same surface, bake and obstacle version, with no change
    // queued, has the same nearest mesh point, so the search is skipped.
    Vector3 warpInput_;
    std::uint64_t warpGeneration_ = 0;
    std::uint64_t warpVersion_ = 0;
    bool warpKnown_ = false;
};

}  // namespace engine
