/*
 * Keeps a placement (surface, point and polygon) that OnEnable or Warp finds, and plans paths from
 * it. SetDestination and Warp plan through Replan, which stores the surface's generation and the
 * mesh's version beside the path. Update compares these stamps with the current ones and plans
 * again when they differ. A destination outlives a failed plan or placement, so a later successful
 * Warp picks it up.
 */
#include "engine/nav/nav_mesh_agent.h"

#include <cstring>
#include <limits>

#include "engine/field_visitor.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/transform.h"
#include "engine/type_registry.h"

namespace engine {

void NavMeshAgent::VisitFields(FieldVisitor& v) {
    v.Field("radius", radius);
    v.Field("height", height);
    v.Field("autoRepath", autoRepath);
    v.Field("updatePosition", updatePosition);
}

// A surface that is disabled or has no mesh data counts as none, so callers may use navMeshData()
// on a non-null result unchecked.
NavMeshSurface* NavMeshAgent::surface() const {
    NavMeshSurface* s = surface_.get();
    if (s == nullptr || !s->isActiveAndEnabled() || s->navMeshData() == nullptr) return nullptr;
    return s;
}

bool NavMeshAgent::isOnNavMesh() const {
    return placed_ && surface() != nullptr;
}

void NavMeshAgent::OnEnable() {
    // An agent that is still placed keeps its old point when enabled again, wherever its node is
    // now.
    if (placed_) return;
    const Vector3 at = transform().position();
    NavMeshSurface* s = NavMeshSurface::FindFor(at);
    NavMeshHit hit;
    if (s == nullptr || !s->navMeshData()->FindNearest(at, hit)) return;
    surface_ = s;
    position_ = hit.position;
    polygon_ = hit.polygon;
    placed_ = true;
    // No input point or stamps are recorded here, so the next Warp must search.
    warpKnown_ = false;
}

bool NavMeshAgent::PlacedAtBy(Vector3 position, NavMeshSurface& s) const {
    // Bits, not values: 0 and -0 are equal values but not the same question.
    const NavMeshData* data = s.navMeshData();
    return warpKnown_ && placed_ && surface_.get() == &s && s.generation() == warpGeneration_ &&
           data->version() == warpVersion_ && !data->hasPendingChanges() &&
           std::memcmp(&position, &warpInput_, sizeof(Vector3)) == 0;
}

bool NavMeshAgent::Warp(Vector3 position) {
    NavMeshSurface* s = NavMeshSurface::FindFor(position);
    if (s == nullptr || !PlacedAtBy(position, *s)) {
        NavMeshHit hit;
        // The polygon it stood on is tried first (on a surface other than its own the hint is
        // only checked, never trusted).
        if (s == nullptr || !s->navMeshData()->FindNearest(position, hit, placed_ ? polygon_ : 0)) {
            placed_ = false;
            surface_.reset();
            path_.ClearCorners();
            polygon_ = 0;
            warpKnown_ = false;
            return false;
        }
        surface_ = s;
        position_ = hit.position;
        polygon_ = hit.polygon;
        placed_ = true;
        warpInput_ = position;
        warpGeneration_ = s->generation();
        warpVersion_ = s->navMeshData()->version();
        warpKnown_ = true;
    }
    // Also done when the search was skipped, since the node may have left the point in the
    // meantime.
    if (updatePosition) transform().set_position(position_);
    if (hasDestination_) Replan();
    return true;
}

bool NavMeshAgent::CalculatePath(Vector3 target, NavMeshPath& path) const {
    path.ClearCorners();
    NavMeshSurface* s = surface();
    if (!placed_ || s == nullptr) return false;
    return s->navMeshData()->CalculatePath(position_, target, path, polygon_);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    hasDestination_ = true;
    destination_ = target;
    return Replan();
}

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    path_.ClearCorners();
}

bool NavMeshAgent::Replan() {
    path_.ClearCorners();
    NavMeshSurface* s = surface();
    if (!placed_ || s == nullptr) return false;
    const bool found = s->navMeshData()->CalculatePath(position_, destination_, path_, polygon_);
    // Stamped even when no path was found, so Update does not repeat a failed search until the
    // mesh changes. For example, a path stamped 3 goes stale once a queued obstacle raises the
    // version to 4; planning again applies the queue and stamps 4.
    pathGeneration_ = s->generation();
    pathVersion_ = s->navMeshData()->version();
    return found;
}

// For a partial path this measures to where the path stops, not to the destination.
float NavMeshAgent::remainingDistance() const {
    return hasPath() ? path_.length() : std::numeric_limits<float>::infinity();
}

bool NavMeshAgent::isPathStale() const {
    if (!hasDestination_) return false;
    NavMeshSurface* s = surface();
    return s == nullptr || s->generation() != pathGeneration_ || s->navMeshData()->version() != pathVersion_;
}

void NavMeshAgent::Update() {
    if (!autoRepath || !isPathStale()) return;
    if (surface() == nullptr)
        path_.ClearCorners();
    else
        Replan();
}

FRAY_REGISTER_TYPE(NavMeshAgent, "NavMeshAgent", "Navigation/NavMeshAgent");

}  // namespace engine
