// The navigation mesh of a level: baked from the level's authored navigation file when the
// component awakes, carved by the enabled obstacles, and queried by agents and NavMesh.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/asset.h"
#include "engine/component.h"
#include "engine/nav/nav_level.h"
#include "engine/nav/nav_mesh_build_settings.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/ref.h"

namespace engine {

class NavMeshObstacle;

class NavMeshSurface : public Component {
public:
    /// The level's navigation file, a text asset ({"$asset": "Nav/Arena"} is assets/Nav/Arena.json).
    Ref<TextAsset> source;
    NavMeshBuildSettings settings;

    /// Bakes from `source` unless a mesh was built already.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Applies the obstacle changes queued since the last frame.
    void Update() override;
    void OnDestroy() override;
    /// Refuses settings out of range when the scene is read.
    void OnValidate() override;
    void VisitFields(FieldVisitor& v) override;

    /// Bakes from `source`. A failure is logged with its location and keeps the mesh there was.
    bool BuildNavMesh();
    /// Bakes from level data given in code (tools, tests), with the same failure handling.
    bool BuildNavMesh(const NavLevelData& level);
    /// Drops the mesh: the surface answers no queries until it is baked again.
    void RemoveData();

    /// The baked mesh, or nullptr.
    NavMeshData* navMeshData() const { return data_.get(); }
    /// Counts bakes and removals, so that agents notice a new mesh.
    std::uint64_t generation() const { return generation_; }

    /// Enabled surfaces with a mesh, in the order they were enabled.
    static std::vector<NavMeshSurface*> ActiveSurfaces();
    /// The first active surface whose mesh covers `point` on the ground plane, else the first active
    /// surface, else nullptr.
    static NavMeshSurface* FindFor(Vector3 point);

private:
    friend class NavMeshObstacle;
    bool Install(std::unique_ptr<NavMeshData> data);
    void AttachObstacle(NavMeshObstacle& obstacle);
    void DetachObstacle(NavMeshObstacle& obstacle);
    void AttachEnabledObstacles();
    void DetachAllObstacles();
    std::unique_ptr<NavMeshData> data_;
    std::uint64_t generation_ = 0;
    bool registered_ = false;
    /// The handle of each attached obstacle in data_, by the obstacle's instance id.
    std::map<int, int> obstacleHandles_;
};

}  // namespace engine
