// Who stands on a capture point: the actors of each team overlapping its sensors, with the number of
// sensor contacts each has, kept in order of arrival so that every walk over them is the same on
// every client. Shared by both kinds of point.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/field_visitor.h"
#include "engine/ref.h"
#include "variables/logic_unit_team.h"

class Actor;
class GPCollider;

class PointPresence {
public:
    using Entries = std::vector<std::pair<engine::Ref<Actor>, std::int32_t>>;

    Entries team1Actors;
    Entries team2Actors;

    /// One more sensor contact of `actor`; Neutral actors are not recorded.
    void Enter(Actor* actor);
    /// One contact less; the entry goes at 0. Unknown actors are ignored.
    void Exit(Actor* actor);
    /// The actors of `team` that count as present (alive, in the tick, hp != 0, pointTaker); each
    /// counted actor credits `dt` of contest time to its player. Destroyed actors are dropped.
    std::int32_t Count(LogicUnitTeam team, float dt);

    /// Subscribes to the sensor events of the colliders; the point stands behind each as user data.
    void Listen(const std::vector<engine::Ref<GPCollider>>& colliders);
    void StopListening();
    ~PointPresence() { StopListening(); }

    void VisitSimulatedState(engine::FieldVisitor& v);

private:
    void OnSensorEnter(GPCollider* self, GPCollider* other);
    void OnSensorExit(GPCollider* self, GPCollider* other);
    void OnColliderDestroy(GPCollider* collider);
    Entries* EntriesOf(LogicUnitTeam team);

    std::vector<engine::Ref<GPCollider>> m_colliders;
    // Actor colliders inside a sensor, one entry per contact: their destroy handlers point here
    // and are taken off when the point stops listening.
    std::vector<engine::Ref<GPCollider>> m_watched;
};

/// Whether an actor on a point counts as present.
bool CountsOnPoint(const Actor& actor);
/// The player credited for an actor's presence: its own id, else its root actor's (a summoned unit
/// credits its owner), else nobody (-1).
std::int32_t CreditedPlayer(const Actor& actor);
