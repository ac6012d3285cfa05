/*
 * Enters the combat classes in the type registry under fixed names and hooks up the battle
 * variables' accessors. The work runs inside the initialiser of a local static, so an explicit
 * call and the registrar at the end share one run.
 */
#include "physics/combat/combat_registration.h"

#include "engine/type_registry.h"
#include "physics/combat/box2d_test.h"
#include "physics/combat/cliff_kill_zone.h"
#include "physics/combat/gp_move_by_curve_action.h"
#include "physics/combat/gp_sight_mask_mesh.h"
#include "physics/combat/hit_test_action.h"
#include "physics/combat/listen_collider_action.h"
#include "physics/combat/obstacle.h"
#include "physics/combat/sight_occluder_mesh.h"
#include "units/interaction_manager.h"
#include "units/visibility_manager.h"
#include "variables/variable_catalog.h"

namespace variables {
// Declared by hand, so the parameter type must stay the same as in the definition or the link
// fails.
void RegisterExportedVariables_battle(VariableCatalog& catalog);
}

void RegisterCombatTypes() {
    // The language runs this initialiser once, even with several threads calling; if it throws,
    // the next call tries again. Nothing inside may call RegisterCombatTypes, since re-entering
    // the initialiser is undefined.
    static const bool done = [] {
        using engine::TypeRegistry;
        variables::RegisterExportedVariables_battle(VariableCatalog::Instance());
        // For the hit test and the curve move it is the data class that is registered; the action
        // objects come from its CreateInstance.
        TypeRegistry::Register<HitTestActionData>("HitTestActionData", "GamePhysics/Hit Test");
        TypeRegistry::Register<ListenColliderActionData>("ListenColliderActionData",
                                                         "GamePhysics/Listen Collider");
        TypeRegistry::Register<GPMoveByCurveActionData>("GPMoveByCurveActionData",
                                                        "GamePhysics/Move By Curve");
        TypeRegistry::Register<GPSightMaskMesh>("GPSightMaskMesh", "Physics/GP Sight Mask Mesh");
        TypeRegistry::Register<SightOccluderMesh>("SightOccluderMesh", "Physics/Sight Occluder Mesh");
        TypeRegistry::Register<SightOccluderMeshUpdater>("SightOccluderMeshUpdater",
                                                         "Physics/Sight Occluder Mesh Updater");
        TypeRegistry::Register<Obstacle>("Obstacle", "Physics/Obstacle");
        TypeRegistry::Register<CliffKillZone>("CliffKillZone", "Physics/Cliff Kill Zone");
        TypeRegistry::Register<Box2DTest>("Box2DTest", "Debug/Box2DTest");
        TypeRegistry::Register<GroundHeightTest>("GroundHeightTest", "Debug/GroundHeightTest");
        TypeRegistry::Register<HeightTester>("HeightTester", "Debug/HeightTester");
        TypeRegistry::Register<InteractionManager>("InteractionManager", "Units/InteractionManager");
        TypeRegistry::Register<VisibilityManager>("VisibilityManager", "Units/VisibilityManager");
        return true;
    }();
    (void)done;
}

namespace {

struct Registrar {
    // Runs during static initialisation, in no fixed order relative to other source files, so the
    // catalog and the registry must be usable before main starts.
    Registrar() { RegisterCombatTypes(); }
} registrar;

}  // namespace
