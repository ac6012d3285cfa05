/*
 * Holds the two program-wide lists, each created by the first call of its accessor and shared by
 * all later callers.
 */
#include "engine/nav/detail/nav_registry.h"

#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/nav/nav_mesh_surface.h"

namespace engine::navdetail {

EnabledList<NavMeshSurface>& EnabledSurfaces() {
    static EnabledList<NavMeshSurface> surfaces;
    return surfaces;
}

EnabledList<NavMeshObstacle>& EnabledObstacles() {
    static EnabledList<NavMeshObstacle> obstacles;
    return obstacles;
}

}  // namespace engine::navdetail
