/*
 * Tracks which body owners touch a set of watched colliders and raises an event when an accepted
 * contact begins or ends. StartListener creates an instance and subscribes it; sensor and contact
 * events then share one path, OnHit to accept and OnLeave to end. Each accepted contact is held
 * twice: as an owner in `contacts` for users, and as a collider pair that later exits are matched
 * against. Handlers may stop the listener in the middle of a raise, so state is updated before
 * raising and the instance is kept alive meanwhile.
 */
#include "physics/combat/collider_listener.h"

#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "physics/combat/combat_masks.h"
#include "units/actor.h"
#include "units/visibility_manager.h"

namespace {

template <class T>
ValuePtr<T> Const(T value) {
    return std::make_shared<typename Struct<T>::Const>(value);
}

// An unset source is an error that names its field, not a silent false.
bool Read(const ValuePtr<bool>& source, IVariableTable* table, const char* field) {
    if (!source)
        throw engine::NullReferenceException(std::string("collider listener value '") + field +
                                             "' is missing");
    return source->GetValue(table);
}

}  // namespace

// --- ListenColliderInstance ---

ListenColliderInstance::ListenColliderInstance(ColliderListener* listener, LogicUnit* ownerUnit)
    : data(listener), owner(ownerUnit) {}

// After StopListener both lists are empty and this does nothing. Otherwise it only removes
// handlers, without raising OnExit. weak_from_this() is already expired here, so matching a
// handler for removal has to rest on the `this` passed to From, not on the captured pointer.
ListenColliderInstance::~ListenColliderInstance() {
    // Freed while still listening (its listener never stopped): leave no handler behind.
    for (const engine::Ref<GPCollider>& c : m_watched)
        if (GPCollider* collider = c.get()) Unsubscribe(*collider);
    for (const Pair& pair : m_pairs)
        if (GPCollider* other = pair.other.get()) other->onDestroy.Remove(DestroyHandler());
}

// The handlers hold the instance weakly: a handler that ends the listener (a task stopping the
// action) cannot leave a later call of the same raise on a freed instance.
GPCollider::DestroyEvent::Handler ListenColliderInstance::DestroyHandler() {
    return GPCollider::DestroyEvent::Handler::From(this, [weak = weak_from_this()](GPCollider* other) {
        if (auto self = weak.lock()) self->OnOtherDestroyed(other);
    });
}

GPCollider::SensorEvent::Handler ListenColliderInstance::SensorHandler(bool enter) {
    if (enter)
        return GPCollider::SensorEvent::Handler::From(
            this, [weak = weak_from_this()](GPCollider* s, GPCollider* o) {
                if (auto self = weak.lock()) self->OnSensorEnter(s, o);
            });
    return GPCollider::SensorEvent::Handler::From(this,
                                                  [weak = weak_from_this()](GPCollider* s, GPCollider* o) {
                                                      if (auto self = weak.lock()) self->OnSensorExit(s, o);
                                                  });
}

GPCollider::ContactEvent::Handler ListenColliderInstance::ContactHandler(bool enter) {
    if (enter)
        return GPCollider::ContactEvent::Handler::From(
            this, [weak = weak_from_this()](const GPContact& c, GPCollider* s, GPCollider* o) {
                if (auto self = weak.lock()) self->OnContactEnter(c, s, o);
            });
    return GPCollider::ContactEvent::Handler::From(
        this, [weak = weak_from_this()](const GPContact& c, GPCollider* s, GPCollider* o) {
            if (auto self = weak.lock()) self->OnContactExit(c, s, o);
        });
}

void ListenColliderInstance::Subscribe(GPCollider& collider) {
    collider.onSensorEnter.Add(SensorHandler(true));
    collider.onSensorExit.Add(SensorHandler(false));
    collider.onContactEnter.Add(ContactHandler(true));
    collider.onContactExit.Add(ContactHandler(false));
}

void ListenColliderInstance::Unsubscribe(GPCollider& collider) {
    collider.onSensorEnter.Remove(SensorHandler(true));
    collider.onSensorExit.Remove(SensorHandler(false));
    collider.onContactEnter.Remove(ContactHandler(true));
    collider.onContactExit.Remove(ContactHandler(false));
}

void ListenColliderInstance::OnSensorEnter(GPCollider* self, GPCollider* other) {
    OnHit(self, other);
}
void ListenColliderInstance::OnSensorExit(GPCollider* self, GPCollider* other) {
    OnLeave(self, other);
}
void ListenColliderInstance::OnContactEnter(const GPContact&, GPCollider* self, GPCollider* other) {
    OnHit(self, other);
}
void ListenColliderInstance::OnContactExit(const GPContact&, GPCollider* self, GPCollider* other) {
    OnLeave(self, other);
}

// Filters apply at the moment of entry only, and a refused collider is not tried again. With
// singleTarget, if B enters while A is inside, B is refused and stays unlisted after A leaves,
// until it enters anew. Holders that are not a LogicUnit skip ValidateHit.
void ListenColliderInstance::OnHit(GPCollider* self, GPCollider* other) {
    if (!m_listening || data == nullptr || other == nullptr) return;
    LogicUnit* ownerUnit = owner.get();
    if (Read(data->singleTarget, ownerUnit, "singleTarget") && !contacts.empty()) return;
    engine::Component* holder = other->userData();
    if (holder == nullptr || !engine::IsAlive(holder)) return;
    if (auto* unit = dynamic_cast<LogicUnit*>(holder)) {
        if (!data->ValidateHit(ownerUnit, unit)) return;
    }
    // Recorded before OnEnter is raised, so a handler that stops the listener finds this contact
    // and gets its OnExit.
    contacts.emplace_back(holder);
    m_pairs.push_back(Pair{self, other, holder});
    other->onDestroy.Add(DestroyHandler());
    const auto keep = shared_from_this();  // a handler may stop the listener and drop the action's hold
    OnEnter.Raise(holder);
}

// Ends one matching pair per exit event. A collider that was refused on entry has no pair, so its
// exit raises nothing.
void ListenColliderInstance::OnLeave(GPCollider* self, GPCollider* other) {
    for (std::size_t i = 0; i < m_pairs.size(); ++i) {
        if (m_pairs[i].self == self && m_pairs[i].other == other) {
            EndPair(i, true);
            return;
        }
    }
}

void ListenColliderInstance::OnOtherDestroyed(GPCollider* other) {
    // Every contact with the destroyed collider ends, through whichever watched collider it came.
    for (std::size_t i = 0; i < m_pairs.size();) {
        if (m_pairs[i].other == other) {
            // The index stays put because the erase moves the next pair into this place. The
            // destroy handler is not removed, as its event is the one being raised.
            EndPair(i, false);
            // An OnExit handler may have stopped the listener, which empties the pair list.
            if (!m_listening) return;
        } else {
            ++i;
        }
    }
}

void ListenColliderInstance::EndPair(std::size_t index, bool removeDestroyHandler) {
    // A copy, because the erase invalidates references into the vector. The pair goes before
    // OnExit is raised, so a nested call cannot end it twice.
    const Pair pair = m_pairs[index];
    m_pairs.erase(m_pairs.begin() + static_cast<std::ptrdiff_t>(index));
    if (removeDestroyHandler)
        if (GPCollider* other = pair.other.get()) other->onDestroy.Remove(DestroyHandler());
    engine::Component* holder = pair.owner.get();
    if (holder == nullptr) return;
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        if (contacts[i].get() != holder) continue;
        // The first occurrence leaves; the last element takes its place.
        contacts[i] = contacts.back();
        // Only one entry goes per contact: [A, B, A] becomes [A, B], and A still counts as
        // touching.
        contacts.pop_back();
        const auto keep = shared_from_this();
        OnExit.Raise(holder);
        return;
    }
}

// Raises from a snapshot, since a handler may change `contacts` during the loop. The pairs stay,
// but a later exit of one finds no owner in the emptied list and raises nothing more.
void ListenColliderInstance::ClearResult() {
    if (!OnExit.empty()) {
        const auto keep = shared_from_this();
        const std::vector<engine::Ref<engine::Component>> ending = contacts;
        for (const engine::Ref<engine::Component>& contact : ending)
            if (engine::Component* holder = contact.get()) OnExit.Raise(holder);
    }
    contacts.clear();
}

// --- ColliderListener ---

ColliderListener::ColliderListener()
    : hitDodgingBody(Const(false)),
      hitJuggleBody(Const(false)),
      hitLyingBody(Const(false)),
      hitDeadBody(Const(false)),
      singleTarget(Const(false)),
      blockByObstacle(Const(true)),
      blockByOccluder(Const(false)),
      blockByOccluderFog(Const(false)) {}

// Subscribing happens here and not in the constructor, because the handlers need weak_from_this(),
// which works only once a shared pointer owns the instance. They hold it weakly, so the caller
// must keep the returned pointer for as long as it wants to listen. The instance keeps a plain
// pointer back to this object, which must outlive the listening.
std::shared_ptr<ListenColliderInstance> ColliderListener::StartListener(LogicUnit* owner) {
    auto listener = std::make_shared<ListenColliderInstance>(this, owner);
    listener->m_listening = true;
    for (const Class<GPCollider*>::Ref& entry : colliders) {
        // Empty references and those that resolve to no live collider are skipped; the result is a
        // valid listener even if none remain.
        if (VariableRefExtension::IsNullOrEmpty(&entry)) continue;
        GPCollider* collider = entry.GetValue(owner);
        if (collider == nullptr || !engine::IsAlive(collider)) continue;
        listener->Subscribe(*collider);
        listener->m_watched.emplace_back(collider);
    }
    return listener;
}

void ColliderListener::StopListener(const std::shared_ptr<ListenColliderInstance>& listener) {
    if (!listener) return;
    // The parameter refers to the caller's own pointer, which an OnExit handler may reset; this
    // copy keeps the instance alive to the end.
    const auto keep = listener;
    listener->ClearResult();
    // Turned off only after the exits are raised. From here on, a hit still arriving from a raise
    // in progress is dropped.
    listener->m_listening = false;
    // The colliders it subscribed to, whatever the references resolve to now.
    for (const engine::Ref<GPCollider>& c : listener->m_watched)
        if (GPCollider* collider = c.get()) listener->Unsubscribe(*collider);
    listener->m_watched.clear();
    for (const ListenColliderInstance::Pair& pair : listener->m_pairs)
        if (GPCollider* other = pair.other.get()) other->onDestroy.Remove(listener->DestroyHandler());
    listener->m_pairs.clear();
}

// Each body state needs its own permission: an actor that is both juggled and lying passes only if
// hitJuggleBody and hitLyingBody are both true. Units that are not actors go straight to the
// line-of-sight test.
bool ColliderListener::ValidateHit(LogicUnit* owner, LogicUnit* hitUnit) {
    if (hitUnit == nullptr || hitUnit == owner) return false;
    IVariableTable* self = owner;
    if (const auto* actor = dynamic_cast<const Actor*>(hitUnit)) {
        if (actor->IsDeadBody && !Read(hitDeadBody, self, "hitDeadBody")) return false;
        if (actor->IsJuggleBody && !Read(hitJuggleBody, self, "hitJuggleBody")) return false;
        if (actor->IsDodgingBody && !Read(hitDodgingBody, self, "hitDodgingBody")) return false;
        if (actor->IsLyingBody && !Read(hitLyingBody, self, "hitLyingBody")) return false;
    }
    // All three are read before any is tested, so a missing one throws whatever the others say. If
    // all are false no ray is cast and the hit counts; by default obstacles alone block.
    const bool obstacles = Read(blockByObstacle, self, "blockByObstacle");
    const bool occluders = Read(blockByOccluder, self, "blockByOccluder");
    const bool fog = Read(blockByOccluderFog, self, "blockByOccluderFog");
    if (!obstacles && !occluders && !fog) return true;
    // Without an owner the ray mask is built for the neutral team.
    const LogicUnitTeam team = owner != nullptr ? owner->team() : LogicUnitTeam::Neutral;
    return VisibilityManager::CheckRaycast(owner, hitUnit,
                                           combat_masks::RayMask(team, obstacles, occluders, fog, false));
}

// Covers the settings only; the static hitResult is left out.
void ColliderListener::VisitFields(engine::FieldVisitor& v) {
    v.Field("hitDodgingBody", hitDodgingBody);
    v.Field("hitJuggleBody", hitJuggleBody);
    v.Field("hitLyingBody", hitLyingBody);
    v.Field("hitDeadBody", hitDeadBody);
    v.Field("singleTarget", singleTarget);
    v.Field("blockByObstacle", blockByObstacle);
    v.Field("blockByOccluder", blockByOccluder);
    v.Field("blockByOccluderFog", blockByOccluderFog);
    v.Field("colliders", colliders);
}
