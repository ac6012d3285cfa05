// Keeps an actor's sight mask in step with the actor: the mask takes part in the visibility pass
// from the actor's birth until its disappearance, and every logic update it takes the actor's sight
// radius (1 while blind), kernel radius and see-through-fog flag.
#pragma once

#include "core/logic_behaviour.h"
#include "engine/ref.h"

class Actor;
class GPSightMaskMesh;

class ActorSightController : public LogicBehaviour {
public:
    ActorSightController();
    ~ActorSightController() override;

    /// The actor among the object's parents and the sight mask on the object.
    Actor* actor() const { return m_actor.get(); }
    GPSightMaskMesh* sightMaskMesh() const { return m_sightMaskMesh.get(); }

    void Awake() override;
    /// Listens to its actor's birth and disappearance from the moment it joins the tick, so that
    /// the birth that wakes it is heard.
    void LogicAwake() override;
    void LogicUpdate() override;
    void OnLogicDestroy() override;

private:
    void OnActorBorn();
    void OnActorDisappear();
    void Unsubscribe();

    engine::Ref<Actor> m_actor;
    engine::Ref<GPSightMaskMesh> m_sightMaskMesh;
    /// The actor whose dispatcher holds our handlers.
    engine::Ref<Actor> m_subscribedTo;
};
