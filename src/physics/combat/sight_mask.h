// What the sight-mask renderer reads of a sight, and its registry of sights. Least form of the
// rendering pipeline's registry, kept below the lockstep boundary because the simulation's sights
// register themselves: the renderer (above the boundary) walks this registry under its lock and
// reads each sight's occluder list under that list's own lock.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "engine/matrix4x4.h"
#include "engine/mesh.h"
#include "engine/ref.h"
#include "physics/combat/sight_occluder_mesh.h"

namespace engine {
class Transform;
}

namespace HlvnEffects {

/// An occluder list with its lock: the sight rebuilds the list only while holding it, the renderer
/// holds it while drawing the list.
struct OccluderList {
    std::mutex lock;
    /// Handles, so that an outline destroyed between two rebuilds reads as none, never dangles.
    std::vector<engine::Ref<SightOccluderMesh>> items;
};

class ISightMask {
public:
    virtual ~ISightMask() = default;
    virtual bool active() const = 0;
    virtual OccluderList& occluders() = 0;
    virtual float radius() const = 0;
    virtual const engine::Transform& transform() const = 0;
    virtual const engine::Mesh* mesh() const = 0;
};

class SightMaskRenderer {
public:
    static void RegisterSight(ISightMask* mask);
    static void UnregisterSight(ISightMask* mask);
    /// Calls visit for every registered sight, in registration order, holding the registry's lock.
    static void ForEachSight(const std::function<void(ISightMask&)>& visit);
    static std::size_t sightCount();
    /// Whether anything draws the sight masks now (a SightMaskViewer is held).
    static bool viewed();
};

/// Held by whatever draws the sight masks (the renderer's pass, a debug view) while it draws.
/// Sights rebuild their occluder lists on their frame updates only while one is held: a headless
/// client has nothing that reads the lists, and the rebuild's shape queries cost more than any
/// other presentation work there.
class SightMaskViewer {
public:
    SightMaskViewer();
    ~SightMaskViewer();
    SightMaskViewer(const SightMaskViewer&) = delete;
    SightMaskViewer& operator=(const SightMaskViewer&) = delete;
};

}  // namespace HlvnEffects
