/*
 * Tracks which actors of the two teams are inside a set of sensor colliders and turns their
 * presence into contest time. Listen hooks the sensors, whose callbacks raise or lower a contact
 * count per actor; Count then walks one team's list and credits players and team through
 * PlayerScoreManager. A contact noted on entry also watches the touching collider for destruction,
 * so a destroyed collider leaves by the same path as one that moves out.
 */
#include "modes/point_presence.h"

#include <algorithm>

#include "modes/player_score_manager.h"
#include "physics/gp_collider.h"
#include "units/actor.h"

// Tested at each count and not on entry, so an actor inside can stop and resume counting without a
// new sensor event.
bool CountsOnPoint(const Actor& actor) {
    return actor.logicEnable() && actor.hp() > 0 && actor.pointTaker;
}

std::int32_t CreditedPlayer(const Actor& actor) {
    if (actor.PlayerId >= 0) return actor.PlayerId;
    // A summoned unit credits its owner.
    const Actor* root = actor.rootActor.get();
    // No record matches -1, so the player credit is dropped, while Count still includes the actor
    // in the team's time.
    return root != nullptr && root->PlayerId >= 0 ? root->PlayerId : -1;
}

PointPresence::Entries* PointPresence::EntriesOf(LogicUnitTeam team) {
    if (team == LogicUnitTeam::Team1) return &team1Actors;
    if (team == LogicUnitTeam::Team2) return &team2Actors;
    return nullptr;
}

void PointPresence::Enter(Actor* actor) {
    if (actor == nullptr) return;
    Entries* entries = EntriesOf(actor->team());
    if (entries == nullptr) return;
    // An actor can hold several contacts, for instance by touching two of the sensors. Two enters
    // and one exit leave a count of 1, and the actor stays listed.
    for (auto& [ref, contacts] : *entries) {
        if (ref.get() == actor) {
            ++contacts;
            return;
        }
    }
    entries->emplace_back(actor, 1);
}

void PointPresence::Exit(Actor* actor) {
    if (actor == nullptr) return;
    // The actor may have changed team while inside: look in both maps.
    for (Entries* entries : {&team1Actors, &team2Actors}) {
        for (auto it = entries->begin(); it != entries->end(); ++it) {
            if (it->first.get() != actor) continue;
            // Erasing invalidates the iterator, so the search has to end here.
            if (--it->second <= 0) entries->erase(it);
            return;
        }
    }
}

std::int32_t PointPresence::Count(LogicUnitTeam team, float dt) {
    Entries* entries = EntriesOf(team);
    if (entries == nullptr) return 0;
    // Has to come first: the loop below dereferences each actor without a null test.
    std::erase_if(*entries, [](const auto& entry) { return entry.first.get() == nullptr; });
    std::int32_t count = 0;
    for (const auto& entry : *entries) {
        Actor* actor = entry.first.get();
        if (!CountsOnPoint(*actor)) continue;
        ++count;
        PlayerScoreManager::AddPlayerContestTime(CreditedPlayer(*actor), dt);
    }
    // With two counting actors and a dt of 0.1 s, each credits its player with 0.1 s and the team
    // gets 0.2 s.
    if (count > 0) PlayerScoreManager::AddTeamContestTime(team, static_cast<float>(count) * dt);
    return count;
}

void PointPresence::Listen(const std::vector<engine::Ref<GPCollider>>& colliders) {
    // Makes a repeated call replace the earlier sensors instead of adding to them.
    StopListening();
    for (const auto& ref : colliders) {
        GPCollider* collider = ref.get();
        if (collider == nullptr) continue;
        collider->onSensorEnter.Add(
            GPCollider::SensorEvent::Handler::Bind<&PointPresence::OnSensorEnter>(this));
        collider->onSensorExit.Add(
            GPCollider::SensorEvent::Handler::Bind<&PointPresence::OnSensorExit>(this));
        m_colliders.emplace_back(collider);
    }
}

void PointPresence::StopListening() {
    for (const auto& ref : m_colliders) {
        if (GPCollider* collider = ref.get()) {
            collider->onSensorEnter.Remove(
                GPCollider::SensorEvent::Handler::Bind<&PointPresence::OnSensorEnter>(this));
            collider->onSensorExit.Remove(
                GPCollider::SensorEvent::Handler::Bind<&PointPresence::OnSensorExit>(this));
        }
    }
    m_colliders.clear();
    for (const auto& ref : m_watched) {
        if (GPCollider* collider = ref.get())
            collider->onDestroy.Remove(
                GPCollider::DestroyEvent::Handler::Bind<&PointPresence::OnColliderDestroy>(this));
    }
    m_watched.clear();
}

void PointPresence::OnSensorEnter(GPCollider* /*self*/, GPCollider* other) {
    if (other == nullptr) return;
    auto* actor = dynamic_cast<Actor*>(other->userData());
    if (actor == nullptr) return;
    // Subscription and m_watched entry are made per contact, and OnSensorExit undoes both.
    other->onDestroy.Add(GPCollider::DestroyEvent::Handler::Bind<&PointPresence::OnColliderDestroy>(this));
    m_watched.emplace_back(other);
    Enter(actor);
}

void PointPresence::OnSensorExit(GPCollider* /*self*/, GPCollider* other) {
    if (other == nullptr) return;
    // Only contacts that subscribed on entry are taken off again.
    if (!other->onDestroy.Remove(
            GPCollider::DestroyEvent::Handler::Bind<&PointPresence::OnColliderDestroy>(this)))
        return;
    auto watched =
        std::find_if(m_watched.begin(), m_watched.end(), [&](const auto& ref) { return ref.get() == other; });
    if (watched != m_watched.end()) m_watched.erase(watched);
    Exit(dynamic_cast<Actor*>(other->userData()));
}

// The first argument is unused there, so null will do. The exit also removes the destroy
// subscription, which is what makes a later exit for the same contact return early.
void PointPresence::OnColliderDestroy(GPCollider* collider) {
    OnSensorExit(nullptr, collider);
}

// Actors and contact counts go out as parallel lists: the same index in both belongs to one entry.
void PointPresence::VisitSimulatedState(engine::FieldVisitor& v) {
    for (Entries* entries : {&team1Actors, &team2Actors}) {
        std::vector<engine::Ref<Actor>> actors;
        std::vector<std::int32_t> contacts;
        for (const auto& [ref, n] : *entries) {
            actors.push_back(ref);
            contacts.push_back(n);
        }
        v.Field(entries == &team1Actors ? "team1Actors" : "team2Actors", actors);
        v.Field(entries == &team1Actors ? "team1Contacts" : "team2Contacts", contacts);
    }
}
