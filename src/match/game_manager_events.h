// The match manager's four game events, sent on the global channel.
#pragma once

#include <cstdint>

#include "core/game_event.h"

class Actor;
struct GameFinishData;

/// The first logic tick runs. Sent as a bare signal.
class GameManager_GameStartEvent : public GameEventOf<GameManager_GameStartEvent> {};

/// The match has ended.
class GameManager_GameFinishedEvent : public GameEventOf<GameManager_GameFinishedEvent> {
public:
    /// Owned by the match manager, which keeps it until it is destroyed.
    const GameFinishData* finishData = nullptr;
    void Init() override { finishData = nullptr; }
};

/// The home gates open (the resource-and-load mode calls HomeOpen). Sent as a bare signal.
class GameManager_HomeOpenEvent : public GameEventOf<GameManager_HomeOpenEvent> {};

/// The camera focus moved to the local player's actor.
class GameManager_PlayerActorRegisteredMessage
    : public GameEventOf<GameManager_PlayerActorRegisteredMessage> {
public:
    Actor* actor = nullptr;
    std::int32_t playerId = 0;
    std::int32_t actorId = 0;
    void Init() override {
        actor = nullptr;
        playerId = 0;
        actorId = 0;
    }
};
