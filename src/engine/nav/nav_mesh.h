// Path and point queries on the enabled navigation surfaces, without an agent: the surface whose
// mesh covers the start answers (NavMeshSurface::FindFor).
#pragma once

#include "engine/nav/nav_mesh_data.h"
#include "engine/nav/nav_mesh_path.h"
#include "engine/vector3.h"

namespace engine {

class NavMesh {
public:
    /// The path from the mesh point nearest `source` to the one nearest `target`; false, with the
    /// path invalid, when no surface has a mesh near both (NavMeshData::CalculatePath).
    static bool CalculatePath(Vector3 source, Vector3 target, NavMeshPath& path);
    /// The mesh point nearest `position`, no farther than `maxDistance`.
    static bool SamplePosition(Vector3 position, NavMeshHit& hit, float maxDistance);
};

}  // namespace engine
