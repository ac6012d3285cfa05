/*
 * Bakes navigation data into a mesh, keeps the enabled obstacles carved into it and picks the
 * surface for a point. Both BuildNavMesh overloads end in Install, which swaps the mesh and
 * attaches the obstacles again if the surface is enabled. The handles in obstacleHandles_ belong
 * to the current data_, so they are cleared whenever that mesh is replaced or dropped. Surfaces
 * and obstacles find each other through two registries, so either side may be enabled first.
 */
#include "engine/nav/nav_mesh_surface.h"

#include <exception>
#include <string>

#include "engine/field_visitor.h"
#include "engine/log.h"
#include "engine/nav/detail/nav_registry.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/type_registry.h"

namespace engine {

void NavMeshSurface::VisitFields(FieldVisitor& v) {
    v.Field("source", source);
    v.Field("settings", settings);
}

void NavMeshSurface::OnValidate() {
    settings.Validate();
}

void NavMeshSurface::Awake() {
    // A surface without a source stays empty here and logs nothing, unlike a direct call to
    // BuildNavMesh.
    if (data_ == nullptr && source) BuildNavMesh();
}

void NavMeshSurface::OnEnable() {
    registered_ = true;
    navdetail::EnabledSurfaces().Add(this);
    AttachEnabledObstacles();
}

void NavMeshSurface::OnDisable() {
    registered_ = false;
    navdetail::EnabledSurfaces().Remove(this);
    // The mesh itself stays in data_, so enabling again only has to attach the obstacles, not
    // bake.
    DetachAllObstacles();
}

void NavMeshSurface::OnDestroy() {
    navdetail::EnabledSurfaces().Remove(this);
    obstacleHandles_.clear();
    data_.reset();
}

void NavMeshSurface::Update() {
    if (data_ != nullptr) data_->ApplyPendingChanges();
}

bool NavMeshSurface::BuildNavMesh() {
    TextAsset* text = source.get();
    if (text == nullptr) {
        Debug::LogError("NavMeshSurface on '" + node().name() + "' has no navigation file (source) to bake");
        return false;
    }
    std::string file = Resources::PathOf(text);
    // A text without a resource path is parsed under the node's name instead.
    if (file.empty()) file = node().name();
    try {
        const NavLevelData level = ParseNavLevelText(text->text(), file);
        // Parsing and baking finish before Install changes anything, so an exception leaves the
        // old mesh, its handles and generation_ as they were.
        return Install(NavMeshData::Bake(level, settings));
    } catch (const std::exception& e) {
        Debug::LogError("NavMeshSurface on '" + node().name() + "' could not bake: " + e.what());
        return false;
    }
}

bool NavMeshSurface::BuildNavMesh(const NavLevelData& level) {
    try {
        return Install(NavMeshData::Bake(level, settings));
    } catch (const std::exception& e) {
        Debug::LogError("NavMeshSurface on '" + node().name() + "' could not bake: " + e.what());
        return false;
    }
}

bool NavMeshSurface::Install(std::unique_ptr<NavMeshData> data) {
    // Has to come before the swap: the handles mean something only to the old mesh.
    DetachAllObstacles();
    data_ = std::move(data);
    ++generation_;
    // A disabled surface gets its obstacles later, from OnEnable.
    if (registered_) AttachEnabledObstacles();
    return true;
}

void NavMeshSurface::RemoveData() {
    obstacleHandles_.clear();
    data_.reset();
    ++generation_;
}

void NavMeshSurface::AttachObstacle(NavMeshObstacle& obstacle) {
    if (data_ == nullptr) return;
    const int id = obstacle.GetInstanceID();
    // An obstacle that carves again is still listed under its id. Its old carve goes first, or it
    // would stay in the mesh with its handle overwritten.
    if (auto it = obstacleHandles_.find(id); it != obstacleHandles_.end()) data_->RemoveObstacle(it->second);
    obstacleHandles_[id] = data_->AddObstacle(obstacle.carvedShape(), obstacle.node().name());
}

void NavMeshSurface::DetachObstacle(NavMeshObstacle& obstacle) {
    auto it = obstacleHandles_.find(obstacle.GetInstanceID());
    if (it == obstacleHandles_.end()) return;
    if (data_ != nullptr) data_->RemoveObstacle(it->second);
    obstacleHandles_.erase(it);
}

void NavMeshSurface::AttachEnabledObstacles() {
    for (NavMeshObstacle* obstacle : navdetail::EnabledObstacles().Items()) AttachObstacle(*obstacle);
}

void NavMeshSurface::DetachAllObstacles() {
    // In handle order, which is the order the obstacles were attached in.
    std::map<int, int> byHandle;
    // The source map is sorted by instance id, which can differ: if obstacle 3 is attached again
    // after obstacle 7, it has the later handle and is removed second.
    for (const auto& [id, handle] : obstacleHandles_) byHandle.emplace(handle, id);
    if (data_ != nullptr)
        for (const auto& entry : byHandle) data_->RemoveObstacle(entry.first);
    obstacleHandles_.clear();
}

std::vector<NavMeshSurface*> NavMeshSurface::ActiveSurfaces() {
    std::vector<NavMeshSurface*> out;
    for (NavMeshSurface* s : navdetail::EnabledSurfaces().Items())
        if (s->navMeshData() != nullptr) out.push_back(s);
    return out;
}

NavMeshSurface* NavMeshSurface::FindFor(Vector3 point) {
    // A lone surface is the answer for every point: the first, whether its mesh covers the point
    // or not (a level has one).
    if (NavMeshSurface* only = navdetail::EnabledSurfaces().Only())
        return only->navMeshData() != nullptr ? only : nullptr;
    // The walk of ActiveSurfaces without its copy (agents ask on every placement).
    NavMeshSurface* first = nullptr;
    NavMeshSurface* found = nullptr;
    navdetail::EnabledSurfaces().Walk([&](NavMeshSurface* s) {
        if (s->navMeshData() == nullptr) return false;
        if (first == nullptr) first = s;
        const Bounds b = s->navMeshData()->bounds();
        const Vector3 mn = b.min(), mx = b.max();
        // Height is ignored and edges count as inside: with bounds from 0 to 10 on x and z, the
        // point (10, 50, 3) matches. The test uses the bounding box, so a hole in the mesh matches
        // too.
        if (point.x >= mn.x && point.x <= mx.x && point.z >= mn.z && point.z <= mx.z) found = s;
        return found != nullptr;
    });
    return found != nullptr ? found : first;
}

FRAY_REGISTER_TYPE(NavMeshSurface, "NavMeshSurface", "Navigation/NavMeshSurface");

}  // namespace engine
