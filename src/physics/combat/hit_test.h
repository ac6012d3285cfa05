// The authored hit settings of an attack and the test that finds what its shapes touch in this
// logic frame: which kinds of target count, which body states are immune, what blocks the hit and
// how often the same target may be hit again.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/vector3.h"
#include "physics/combat/query_shape_data.h"
#include "variables/object.h"
#include "variables/value_sources.h"

class LogicUnit;

class HitTest {
public:
    HitTest();

    ValuePtr<bool> hitActor;
    ValuePtr<bool> hitDodgingBody;
    ValuePtr<bool> hitJuggleBody;
    ValuePtr<bool> hitLyingBody;
    ValuePtr<bool> hitBullet;
    ValuePtr<bool> hitSolidBullet;
    ValuePtr<bool> hitBuilding;
    ValuePtr<bool> hitObstacle;
    ValuePtr<bool> singleTarget;
    ValuePtr<bool> blockByObstacle;
    ValuePtr<bool> blockByOccluder;
    ValuePtr<bool> blockByOccluderFog;
    /// Re-hit interval for the same target in logic frames at 30 per second (doubled at 60): 0 hits
    /// each target once per entry of the action, 1 keeps no records.
    ValuePtr<std::int32_t> hitInterval;
    std::vector<QueryShapeData> shapes;
    /// The match manager's id of this test, given on first use; 0 until then.
    std::uint32_t id = 0;

    /// The one list of hits every test clears and refills (units and obstacles, boxed).
    static inline const variables::List<variables::object> hitResult =
        std::make_shared<std::vector<variables::object>>();

    /// The units (and, with hitObstacle, obstacles) the shapes touch at position (y is height) turned
    /// by rotation degrees. The flags and the interval are evaluated against the owner, the shapes
    /// against varTable. Returns the shared hitResult. Not re-entrant: a test started while another
    /// one runs (from a value source) is refused with an InvalidOperationException.
    const variables::List<variables::object>& Test(LogicUnit* owner, std::int32_t teamMask,
                                                   engine::Vector3 position, float rotation,
                                                   IVariableTable* varTable, std::int32_t hitStartFrame);
    /// All unit bytes, without the unit types whose flag is false, within teamMask.
    static std::int32_t GetHitMask(std::int32_t teamMask, bool hitActorValue, bool hitBulletValue,
                                   bool hitSolidBulletValue, bool hitBuildingValue);
    /// Whether a unit found by the shapes counts as hit (immunities, re-hit interval, blocking rays).
    bool ValidateHit(LogicUnit* owner, LogicUnit* hitUnit, std::int32_t hitStartFrame);
    /// Editor outline of every shape, through drawShapeHook (installed by the debug tools).
    void DrawGizmos(engine::Vector3 position, float rotation, IVariableTable* varTable) const;

    /// The outline drawing of one query shape; none until the debug tools install it.
    static inline std::function<void(const GPQueryShape&, engine::Vector3, float, IVariableTable*)>
        drawShapeHook;

    void VisitFields(engine::FieldVisitor& v);

private:
    static inline bool s_testing = false;
};
