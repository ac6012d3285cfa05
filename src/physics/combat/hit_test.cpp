/*
 * Finds what an attack's shapes touch and filters it down to valid hits. Test evaluates the flags
 * once, builds a collider mask from them, queries each shape and passes each unit found to
 * ValidateHit, which checks body states, the re-hit record and the blocking rays, in that order.
 * Accepted units and obstacles go into one list shared by all tests, so its content lasts only
 * until the next test clears it. The flag s_testing keeps a second test from starting in between.
 */
#include "physics/combat/hit_test.h"

#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "match/game_manager.h"
#include "physics/combat/combat_masks.h"
#include "physics/combat/obstacle.h"
#include "physics/gp_collider.h"
#include "units/actor.h"
#include "units/building.h"
#include "units/visibility_manager.h"
#include "variables/cast_cache.h"

namespace {

template <class T>
ValuePtr<T> Const(T value) {
    return std::make_shared<typename Struct<T>::Const>(value);
}

template <class T>
T Read(const ValuePtr<T>& source, IVariableTable* table, const char* field) {
    // Naming the field in the exception tells which authored value is missing.
    if (!source)
        throw engine::NullReferenceException(std::string("hit test value '") + field + "' is missing");
    return source->GetValue(table);
}

// The colliders of one shape's query, copied out of the shared query list: validation casts rays
// and evaluates sources, which must not see the list change under the walk.
std::vector<GPCollider*>& ShapeHits() {
    // One buffer serves all tests and keeps its capacity between them; sharing it relies on Test
    // refusing to run nested.
    static std::vector<GPCollider*> hits;
    return hits;
}

}  // namespace

// By default an attack hits actors, solid bullets and buildings once per entry through a single
// box, spares dodging and lying bodies, and is stopped by obstacles.
HitTest::HitTest()
    : hitActor(Const(true)),
      hitDodgingBody(Const(false)),
      hitJuggleBody(Const(true)),
      hitLyingBody(Const(false)),
      hitBullet(Const(false)),
      hitSolidBullet(Const(true)),
      hitBuilding(Const(true)),
      hitObstacle(Const(false)),
      singleTarget(Const(false)),
      blockByObstacle(Const(true)),
      blockByOccluder(Const(false)),
      blockByOccluderFog(Const(false)),
      hitInterval(Const(std::int32_t{0})),
      shapes{QueryShapeData(GPQueryShapeType::Box)} {}

std::int32_t HitTest::GetHitMask(std::int32_t teamMask, bool hitActorValue, bool hitBulletValue,
                                 bool hitSolidBulletValue, bool hitBuildingValue) {
    std::int32_t mask = combat_masks::kAllUnits;
    // The position in this array is the unit type number, so the order must match the types.
    const bool wanted[4] = {hitActorValue, hitBulletValue, hitSolidBulletValue, hitBuildingValue};
    for (std::int32_t type = 0; type < 4; ++type)
        if (!wanted[type]) mask &= ~combat_masks::UnitTypeMask(type);
    // With just hitActor set, types 1 to 3 lose their bits and 0xF1F1F100 remains; a team mask of
    // 0xFF00FF00 makes that 0xF100F100. The bits of types 4 to 7 have no flag and stay set.
    return mask & teamMask;
}

const variables::List<variables::object>& HitTest::Test(LogicUnit* owner, std::int32_t teamMask,
                                                        engine::Vector3 position, float rotation,
                                                        IVariableTable* varTable,
                                                        std::int32_t hitStartFrame) {
    // Refused before anything is cleared, so the hits of the running test stay intact.
    if (s_testing) throw engine::InvalidOperationException("a hit test was started while another one runs");
    s_testing = true;
    // The destructor resets the flag on an exception too; otherwise one missing value source would
    // block every later test.
    struct Done {
        ~Done() { s_testing = false; }
    } done;
    hitResult->clear();
    // A null owner becomes a null table, which the value sources then receive.
    IVariableTable* self = owner;
    const bool actorValue = Read(hitActor, self, "hitActor");
    const bool bulletValue = Read(hitBullet, self, "hitBullet");
    const bool solidBulletValue = Read(hitSolidBullet, self, "hitSolidBullet");
    const bool buildingValue = Read(hitBuilding, self, "hitBuilding");
    const bool obstacleValue = Read(hitObstacle, self, "hitObstacle");
    const bool single = Read(singleTarget, self, "singleTarget");
    const std::int32_t mask = GetHitMask(teamMask, actorValue, bulletValue, solidBulletValue, buildingValue);

    std::vector<GPCollider*>& hits = ShapeHits();
    for (const QueryShapeData& shape : shapes) {
        hits = shape.shape().Query(position, rotation, mask, varTable);
        for (GPCollider* collider : hits) {
            engine::Component* holder = collider->userData();
            if (auto* obstacle = variables::CachedDynamicCast<Obstacle>(holder)) {
                if (!obstacleValue) continue;
                hitResult->push_back(variables::Box(obstacle));
            } else {
                auto* unit = variables::CachedDynamicCast<LogicUnit>(holder);
                // The mask goes by collider bits, this check by class, so a building found through
                // another type's bit is still left out.
                if (variables::CachedDynamicCast<Building>(unit) != nullptr && !buildingValue) continue;
                if (ValidateHit(owner, unit, hitStartFrame)) {
                    hitResult->push_back(variables::Box(unit));
                    // Recorded at once, so the record exists before the next collider or shape is
                    // examined. With interval 1 no record is kept, and a unit touched by two
                    // shapes is listed twice.
                    if (Read(hitInterval, self, "hitInterval") != 1)
                        GameManager::RegisterHit(owner, unit, id);
                }
            }
            if (single && !hitResult->empty()) break;
        }
    }
    return hitResult;
}

// Runs the checks on the unit itself first and the ray cast last, so a rejected unit costs no ray.
// The owner is never its own target, even when friendly units may be hit.
bool HitTest::ValidateHit(LogicUnit* owner, LogicUnit* hitUnit, std::int32_t hitStartFrame) {
    if (hitUnit == nullptr || hitUnit == owner) return false;
    IVariableTable* self = owner;
    // The states are tested one by one, so a body that is both juggled and lying needs both flags.
    // Units that are not actors skip this block.
    if (const auto* actor = variables::CachedDynamicCast<const Actor>(hitUnit)) {
        if (actor->IsDeadBody) return false;
        if (actor->IsJuggleBody && !Read(hitJuggleBody, self, "hitJuggleBody")) return false;
        if (actor->IsDodgingBody && !Read(hitDodgingBody, self, "hitDodgingBody")) return false;
        if (actor->IsLyingBody && !Read(hitLyingBody, self, "hitLyingBody")) return false;
    }
    if (Read(hitInterval, self, "hitInterval") != 1) {
        // Passed as a function, so the interval is evaluated when the manager asks for it; its
        // source may therefore be read more than once per unit.
        const auto interval = [&] { return Read(hitInterval, self, "hitInterval"); };
        if (!GameManager::ValidateHit(owner, hitUnit, id, interval, hitStartFrame)) return false;
    }
    const bool obstacles = Read(blockByObstacle, self, "blockByObstacle");
    const bool occluders = Read(blockByOccluder, self, "blockByOccluder");
    const bool fog = Read(blockByOccluderFog, self, "blockByOccluderFog");
    // With nothing set to block, the target counts as hit without a ray.
    if (!obstacles && !occluders && !fog) return true;
    // Without an owner the ray uses the neutral team, so the buildings of teams 1 and 2 block it
    // and neutral ones do not.
    const LogicUnitTeam team = owner != nullptr ? owner->team() : LogicUnitTeam::Neutral;
    return VisibilityManager::CheckRaycast(owner, hitUnit,
                                           combat_masks::RayMask(team, obstacles, occluders, fog, true));
}

void HitTest::DrawGizmos(engine::Vector3 position, float rotation, IVariableTable* varTable) const {
    if (!drawShapeHook) return;
    for (const QueryShapeData& shape : shapes) drawShapeHook(shape.shape(), position, rotation, varTable);
}

void HitTest::VisitFields(engine::FieldVisitor& v) {
    v.Field("hitActor", hitActor);
    v.Field("hitDodgingBody", hitDodgingBody);
    v.Field("hitJuggleBody", hitJuggleBody);
    v.Field("hitLyingBody", hitLyingBody);
    v.Field("hitBullet", hitBullet);
    v.Field("hitSolidBullet", hitSolidBullet);
    v.Field("hitBuilding", hitBuilding);
    v.Field("hitObstacle", hitObstacle);
    v.Field("singleTarget", singleTarget);
    v.Field("blockByObstacle", blockByObstacle);
    v.Field("blockByOccluder", blockByOccluder);
    v.Field("blockByOccluderFog", blockByOccluderFog);
    v.Field("hitInterval", hitInterval);
    v.Field("shapes", shapes);
    v.Field("id", id);
}
