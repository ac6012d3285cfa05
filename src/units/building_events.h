// The events a building and a breakable wall send on their own dispatcher.
#pragma once

#include <cstdint>

#include "core/game_event.h"

class Actor;

/// A building started (sent without a message).
class Building_Created : public GameEventOf<Building_Created> {};
/// A building was born or rebuilt through Born (sent without a message).
class Building_Born : public GameEventOf<Building_Born> {};
/// Offered to authored data; nothing in the battle sends it (sent without a message).
class Building_Destroyed : public GameEventOf<Building_Destroyed> {};
/// Offered to authored data; nothing in the battle sends it (sent without a message).
class Building_Disappear : public GameEventOf<Building_Disappear> {};

/// A destroyable building took damage.
class Building_ReceiveDamage : public GameEventOf<Building_ReceiveDamage> {
public:
    std::int32_t damageDelt = 0;
    std::int32_t damageReceive = 0;
    float damageReceiveScale = 0.0f;
    Actor* sender = nullptr;
    bool kill = false;
    void Init() override {
        damageDelt = damageReceive = 0;
        damageReceiveScale = 0.0f;
        sender = nullptr;
        kill = false;
    }
};

/// A broken wall stopped colliding.
class BreakableWallBroken : public GameEventOf<BreakableWallBroken> {
public:
    float timeBroken = 0.0f;
    float timeToRebuild = 0.0f;
    float rebuildDuration = 0.0f;
    void Init() override { timeBroken = timeToRebuild = rebuildDuration = 0.0f; }
};

/// A wall has been rebuilt (sent without a message).
class BreakableWallRebuild : public GameEventOf<BreakableWallRebuild> {};
