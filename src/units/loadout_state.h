// The simulated loadout state of one actor (equipment, buffs, item cooldowns of its player), listed
// into the actor's state description for the match state hash and its dump.
#pragma once

namespace engine {
class FieldVisitor;
}
class Actor;

/// Appends the loadout fields of the actor; nothing for a manager that is absent.
void VisitLoadoutState(Actor& actor, engine::FieldVisitor& v);
