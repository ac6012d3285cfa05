/*
 * Defines the identifiers of the actor and unit game events, and registers the units layer's types
 * with the expression system and the type registry. The event definitions stand at namespace
 * scope, apart from the function, while the type registrations wait for a call to
 * RegisterUnitTypes.
 */
#include "units/units_registration.h"

#include "core/game_event_type_info.h"
#include "engine/type_registry.h"
#include "units/actor.h"
#include "units/enum_variable_tasks.h"
#include "units/injury_task.h"
#include "units/interaction_tasks.h"
#include "units/unit_events.h"
#include "units/unit_operators.h"
#include "variables/value_source_types.h"

FRAY_GAME_EVENT_ID(Actor_Dead, "Yq3vTn8WcKd", "Actor");
FRAY_GAME_EVENT_ID(Actor_Created, "Ac7rCr3aT3d", "Actor");
FRAY_GAME_EVENT_ID(Actor_Born, "Ac7rB0rnEvt", "Actor");
FRAY_GAME_EVENT_ID(Actor_Disappear, "Ac7rD1sappr", "Actor");
FRAY_GAME_EVENT_ID(Actor_LethalProtectionTriggered, "Ac7rL3thalP", "Actor");
FRAY_GAME_EVENT_ID(Actor_ReceiveDamage, "Ac7rRcvDmg0", "Actor");
FRAY_GAME_EVENT_ID(Actor_ApplyDamage, "Ac7rAppDmg0", "Actor");
FRAY_GAME_EVENT_ID(Actor_ReceiveHeal, "Ac7rRcvH3al", "Actor");
// The collision events come in Enter and Exit pairs over the same four names: actor, bullet,
// building and obstacle.
FRAY_GAME_EVENT_ID(Unit_CollisionActorEnter, "Un1tCActEnt", "Unit");
FRAY_GAME_EVENT_ID(Unit_CollisionBulletEnter, "Un1tCBulEnt", "Unit");
FRAY_GAME_EVENT_ID(Unit_CollisionBuildingEnter, "Un1tCBldEnt", "Unit");
FRAY_GAME_EVENT_ID(Unit_CollisionObstacleEnter, "Un1tCObsEnt", "Unit");
FRAY_GAME_EVENT_ID(Unit_CollisionActorExit, "Un1tCActExt", "Unit");
FRAY_GAME_EVENT_ID(Unit_CollisionBulletExit, "Un1tCBulExt", "Unit");
FRAY_GAME_EVENT_ID(Unit_CollisionBuildingExit, "Un1tCBldExt", "Unit");
FRAY_GAME_EVENT_ID(Unit_CollisionObstacleExit, "Un1tCObsExt", "Unit");
FRAY_GAME_EVENT_ID(Unit_HitGround, "Un1tH1tGrnd", "Unit");
FRAY_GAME_EVENT_ID(Unit_LeaveGround, "Un1tL3aveGr", "Unit");

void RegisterUnitTypes() {
    // The initialiser of a function-local static runs once, even with concurrent first calls, so
    // repeated calls register nothing twice. Nothing called inside may call RegisterUnitTypes
    // again, because re-entering the initialiser is undefined behaviour.
    static const bool done = [] {
        expressions::RegisterKinds<Class<LogicUnit*>>("LogicUnit");
        expressions::RegisterKinds<Class<Actor*>>("Actor");
        expressions::RegisterKinds<Struct<InjuryType>>("InjuryType");
        RegisterEnumVariableTasks();
        engine::TypeRegistry::Register<InjuryTask>("InjuryTask", InjuryTask::kMenu);
        RegisterInteractionTasks();
        RegisterUnitOperators();
        return true;
    }();
    (void)done;
}
