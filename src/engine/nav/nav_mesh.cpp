/*
 * Both queries choose the surface from the start point alone and hand the work to its mesh data;
 * without a surface they reset the caller's output first, so no earlier answer survives a false
 * return.
 */
#include "engine/nav/nav_mesh.h"

#include "engine/nav/nav_mesh_surface.h"

namespace engine {

bool NavMesh::CalculatePath(Vector3 source, Vector3 target, NavMeshPath& path) {
    NavMeshSurface* surface = NavMeshSurface::FindFor(source);
    if (surface == nullptr) {
        path.ClearCorners();
        return false;
    }
    return surface->navMeshData()->CalculatePath(source, target, path);
}

bool NavMesh::SamplePosition(Vector3 position, NavMeshHit& hit, float maxDistance) {
    NavMeshSurface* surface = NavMeshSurface::FindFor(position);
    if (surface == nullptr) {
        hit = NavMeshHit{};
        return false;
    }
    return surface->navMeshData()->SamplePosition(position, hit, maxDistance);
}

}  // namespace engine
