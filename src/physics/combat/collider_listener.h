// Listening to some of a unit's colliders: who enters, stays in and leaves their contact or sensor
// area, with the body-state and line-of-sight filters of hit tests (no re-hit interval; dead bodies
// optional; thin walls never block).
#pragma once

#include <memory>
#include <vector>

#include "core/event.h"
#include "engine/ref.h"
#include "physics/gp_collider.h"
#include "variables/object.h"
#include "variables/value_sources.h"

class LogicUnit;
class ColliderListener;

/// One running listener: the body owners currently in contact, in arrival order (an owner entering
/// through two watched colliders, or with two colliders, is listed once per contact).
class ListenColliderInstance : public std::enable_shared_from_this<ListenColliderInstance> {
public:
    using Handler = Event<engine::Component*>::Handler;

    ListenColliderInstance(ColliderListener* listener, LogicUnit* ownerUnit);
    ~ListenColliderInstance();

    std::vector<engine::Ref<engine::Component>> contacts;
    ColliderListener* data;
    engine::Ref<LogicUnit> owner;
    /// Raised with the contact's owner when a contact is accepted and when it ends.
    Event<engine::Component*> OnEnter;
    Event<engine::Component*> OnExit;

    void OnSensorEnter(GPCollider* self, GPCollider* other);
    void OnSensorExit(GPCollider* self, GPCollider* other);
    void OnContactEnter(const GPContact& contact, GPCollider* self, GPCollider* other);
    void OnContactExit(const GPContact& contact, GPCollider* self, GPCollider* other);
    /// Raises OnExit for every live contact in order (when it has handlers), then forgets them.
    void ClearResult();
    bool listening() const { return m_listening; }

private:
    friend class ColliderListener;
    // An accepted contact: the watched collider, the other one and its owner. Only an exit of a
    // pair that was accepted ends a contact.
    struct Pair {
        engine::Ref<GPCollider> self;
        engine::Ref<GPCollider> other;
        engine::Ref<engine::Component> owner;
    };

    void OnHit(GPCollider* self, GPCollider* other);
    void OnLeave(GPCollider* self, GPCollider* other);
    void OnOtherDestroyed(GPCollider* other);
    void EndPair(std::size_t index, bool removeDestroyHandler);
    void Subscribe(GPCollider& collider);
    void Unsubscribe(GPCollider& collider);
    // One factory per handler kind, so that the handler removed equals the one added.
    GPCollider::DestroyEvent::Handler DestroyHandler();
    GPCollider::SensorEvent::Handler SensorHandler(bool enter);
    GPCollider::ContactEvent::Handler ContactHandler(bool enter);

    std::vector<Pair> m_pairs;
    std::vector<engine::Ref<GPCollider>> m_watched;
    bool m_listening = false;
};

class ColliderListener {
public:
    ColliderListener();

    ValuePtr<bool> hitDodgingBody, hitJuggleBody, hitLyingBody, hitDeadBody, singleTarget;
    ValuePtr<bool> blockByObstacle, blockByOccluder, blockByOccluderFog;
    /// The colliders to watch, resolved against the owner unit.
    std::vector<Class<GPCollider*>::Ref> colliders;

    /// Exported; nothing here fills it.
    static inline variables::List<variables::object> hitResult;

    /// A new listener on every live collider of `colliders`.
    std::shared_ptr<ListenColliderInstance> StartListener(LogicUnit* owner);
    /// Ends every contact (OnExit each), then leaves the colliders it watched and the destroy events
    /// of the colliders it was in contact with. Nothing for none.
    void StopListener(const std::shared_ptr<ListenColliderInstance>& listener);
    bool ValidateHit(LogicUnit* owner, LogicUnit* hitUnit);

    void VisitFields(engine::FieldVisitor& v);
};
