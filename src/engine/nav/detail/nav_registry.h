// The enabled surfaces and obstacles, in the order they were enabled. Obstacles carve every enabled
// surface; agents and NavMesh ask the surfaces.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/ref.h"

namespace engine {
class NavMeshObstacle;
class NavMeshSurface;
}  // namespace engine

namespace engine::navdetail {

template <class T>
class EnabledList {
public:
    void Add(T* item) {
        Prune();
        if (std::find(items_.begin(), items_.end(), Ref<T>(item)) == items_.end()) items_.emplace_back(item);
    }
    void Remove(T* item) {
        std::erase_if(items_, [item](const Ref<T>& r) { return r.get() == item || !r; });
    }
    /// The live items, as a copy: a caller may enable or disable items while it walks them.
    std::vector<T*> Items() {
        Prune();
        std::vector<T*> out;
        out.reserve(items_.size());
        for (const Ref<T>& r : items_) out.push_back(r.get());
        return out;
    }
    /// Hands the live items in order to `visit` until it returns true, without a copy: `visit`
    /// must not enable or disable items.
    template <class Visit>
    void Walk(Visit&& visit) {
        Prune();
        for (const Ref<T>& r : items_)
            if (visit(r.get())) return;
    }

    /// The one live item when there is exactly one, else nullptr.
    T* Only() {
        Prune();
        return items_.size() == 1 ? items_.front().get() : nullptr;
    }

private:
    void Prune() {
        std::erase_if(items_, [](const Ref<T>& r) { return !r; });
    }
    std::vector<Ref<T>> items_;
};

EnabledList<NavMeshSurface>& EnabledSurfaces();
EnabledList<NavMeshObstacle>& EnabledObstacles();

}  // namespace engine::navdetail
