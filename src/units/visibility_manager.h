// Least form of the visibility manager that hit tests and collider listeners need, to be replaced by
// the units layer's manager (team lists, the visibility pass, effect visibility): the sight ray
// between two units.
#pragma once

#include <cstdint>

#include "core/singleton_logic_behaviour.h"
#include "engine/vector3.h"

class LogicUnit;

class VisibilityManager : public SingletonLogicBehaviour<VisibilityManager> {
public:
    /// True when the ground-plane ray from a's logic position to b's meets no collider of `mask`
    /// other than a's and b's own; a contact at the far end of the ray does not count. No height
    /// test. It keeps no state, so it needs no manager in the scene.
    static bool CheckRaycast(const LogicUnit* a, const LogicUnit* b, std::int32_t mask);
    /// The same test between two points, ignoring colliders whose owner is sourceObj or destObj.
    static bool TestRaycastVisible(engine::Vector3 source, engine::Vector3 destination, std::int32_t mask,
                                   const void* sourceObj, const void* destObj);
};
