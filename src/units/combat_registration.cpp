// Registers the bullet, building and combat-task types, their events and value-source kinds for
// authored data.
#include "core/game_event_type_info.h"
#include "engine/type_registry.h"
#include "units/breakable_wall.h"
#include "units/building.h"
#include "units/building_events.h"
#include "units/bullet.h"
#include "units/combat_tasks.h"
#include "units/combat_tasks_spawn.h"
#include "units/combat_tasks_transit.h"
#include "units/simple_bullet.h"
#include "variables/value_source_types.h"

// Event ids for buildings and walls are bound here, not beside their classes; a new event in
// building_events.h needs a row in this list.
FRAY_GAME_EVENT_ID(Building_Created, "Bld9Cr3at3d", "Building");
FRAY_GAME_EVENT_ID(Building_Born, "Bld9B0rnEvt", "Building");
FRAY_GAME_EVENT_ID(Building_Destroyed, "Bld9D3stryd", "Building");
FRAY_GAME_EVENT_ID(Building_Disappear, "Bld9D1sappr", "Building");
FRAY_GAME_EVENT_ID(Building_ReceiveDamage, "Bld9RcvDmg0", "Building");
FRAY_GAME_EVENT_ID(BreakableWallBroken, "BrkW4llBrkn", "Building");
FRAY_GAME_EVENT_ID(BreakableWallRebuild, "BrkW4llRbld", "Building");

namespace {

template <class T>
void RegisterTask(const char* name) {
    // T must provide a static kMenu; a task type without one fails to compile here.
    engine::TypeRegistry::Register<T>(name, T::kMenu);
}

// The namespace-scope object below runs this constructor during static initialisation, so no
// function has to be called, but the object file must be linked into the program.
struct Registrar {
    Registrar() {
        // Registered for the pointer types, since values refer to units and do not hold them.
        expressions::RegisterKinds<Class<Bullet*>>("Bullet");
        expressions::RegisterKinds<Class<Building*>>("Building");
        // The string is typed by hand and the compiler does not compare it with the class, so both
        // have to be changed together.
        RegisterTask<KeyTransitTask>("KeyTransitTask");
        RegisterTask<ShootTransitTask>("ShootTransitTask");
        RegisterTask<ReloadTask>("ReloadTask");
        RegisterTask<LockAngleTask>("LockAngleTask");
        RegisterTask<SkillCDUpdaterTask>("SkillCDUpdaterTask");
        RegisterTask<ComboStateUpdateTask>("ComboStateUpdateTask");
        RegisterTask<ProjectileMoveTask>("ProjectileMoveTask");
        RegisterTask<SpawnUnitTask>("SpawnUnitTask");
        RegisterTask<SpawnUnitShootTask>("SpawnUnitShootTask");
        RegisterTask<SpawnUnitShootAimTask>("SpawnUnitShootAimTask");
        RegisterTask<SpawnUnitThrowTask>("SpawnUnitThrowTask");
        RegisterTask<DespawnUnitTask>("DespawnUnitTask");
        RegisterTask<DespawnUnitFromListTask>("DespawnUnitFromListTask");
        RegisterTask<DespawnUnitListFirstTask>("DespawnUnitListFirstTask");
    }
} registrar;

}  // namespace
