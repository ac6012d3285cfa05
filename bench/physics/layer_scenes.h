// The benchmark scenes through the physics layer: GPWorld, GPBody and GPCollider built from the
// same layout as the raw scenes, ticked as the logic tick does (pre-call, then step).
#pragma once

#include <vector>

#include "engine/scene.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "physics/gp_world.h"
#include "scene_layout.h"

namespace bench_physics {

class LayerScene {
public:
    LayerScene(const LayerScene&) = delete;
    LayerScene& operator=(const LayerScene&) = delete;

    GPWorld* world = nullptr;

protected:
    LayerScene();
    ~LayerScene();
    /// A started body with one collider; `at` and `size` in the native plane.
    GPBody* Body(NativeBox2D::BodyType type, Vec at, GPColliderType shape, Vec size, float friction,
                 const Filter& filter);
    void Step();

private:
    engine::Scene* m_scene = nullptr;
};

class LayerPyramid : public LayerScene {
public:
    LayerPyramid();
    void Tick() { Step(); }
};

class LayerGameScale : public LayerScene {
public:
    LayerGameScale();
    void Tick();

private:
    GameScaleLayout m_layout;
    std::vector<GPBody*> m_movers;
    int m_tick = 0;
};

}  // namespace bench_physics
