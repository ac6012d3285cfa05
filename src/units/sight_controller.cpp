/*
 * Switches an actor's sight mask on and off through the actor's birth and disappearance events,
 * and copies the sight values over on each logic update. Awake finds both objects, LogicAwake
 * subscribes, and either logic destruction or the destructor unsubscribes.
 */
#include "units/sight_controller.h"

#include "engine/node.h"
#include "engine/type_registry.h"
#include "physics/combat/gp_sight_mask_mesh.h"
#include "units/actor.h"

FRAY_REGISTER_TYPE(ActorSightController, "ActorSightController", "Units/ActorSightController");

ActorSightController::ActorSightController() = default;

ActorSightController::~ActorSightController() {
    Unsubscribe();
}

void ActorSightController::Awake() {
    LogicBehaviour::Awake();
    m_actor = node().GetComponentInParent<Actor>(true);
    m_sightMaskMesh = node().GetComponent<GPSightMaskMesh>();
}

void ActorSightController::LogicAwake() {
    Actor* owner = m_actor.get();
    // The second test keeps a repeated call from adding the handlers twice.
    if (owner == nullptr || m_subscribedTo) return;
    owner->dispatcher().AddEventHandler<Actor_Born>(
        GameEventHandler::Bind<&ActorSightController::OnActorBorn>(this));
    owner->dispatcher().AddEventHandler<Actor_Disappear>(
        GameEventHandler::Bind<&ActorSightController::OnActorDisappear>(this));
    m_subscribedTo = owner;
}

void ActorSightController::OnLogicDestroy() {
    Unsubscribe();
}

void ActorSightController::Unsubscribe() {
    Actor* owner = m_subscribedTo.get();
    // Cleared first, so a second call, such as the destructor's after OnLogicDestroy, does
    // nothing. If the actor is already gone, there is no dispatcher left to remove from.
    m_subscribedTo = nullptr;
    if (owner == nullptr) return;
    // Removal binds the same method and object as LogicAwake did, to name the same handler.
    owner->dispatcher().RemoveEventHandler<Actor_Born>(
        GameEventHandler::Bind<&ActorSightController::OnActorBorn>(this));
    owner->dispatcher().RemoveEventHandler<Actor_Disappear>(
        GameEventHandler::Bind<&ActorSightController::OnActorDisappear>(this));
}

void ActorSightController::OnActorBorn() {
    if (GPSightMaskMesh* sight = m_sightMaskMesh.get()) sight->logicActive = true;
}

void ActorSightController::OnActorDisappear() {
    if (GPSightMaskMesh* sight = m_sightMaskMesh.get()) sight->logicActive = false;
}

void ActorSightController::LogicUpdate() {
    const Actor* owner = m_actor.get();
    GPSightMaskMesh* sight = m_sightMaskMesh.get();
    if (owner == nullptr || sight == nullptr) return;
    sight->kernelRadius = owner->Const_Radius;
    sight->seeThroughFog = owner->CanSeeThrough;
    // The actor's own SightRadius is not changed: with a radius of 8, the mask gets 1 while blind
    // and 8 again on the first update afterwards.
    sight->m_radius = owner->IsBlind ? 1.0f : owner->SightRadius;
}
