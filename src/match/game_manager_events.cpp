/*
 * Binds each of the four match event classes to its own id string and to one shared "GameManager"
 * name.
 */
#include "match/game_manager_events.h"

#include "core/game_event_type_info.h"

FRAY_GAME_EVENT_ID(GameManager_GameStartEvent, "duRk8nXceCj", "GameManager");
FRAY_GAME_EVENT_ID(GameManager_GameFinishedEvent, "0a9EH0EkKAe", "GameManager");
FRAY_GAME_EVENT_ID(GameManager_HomeOpenEvent, "i37EvXzFMEV", "GameManager");
FRAY_GAME_EVENT_ID(GameManager_PlayerActorRegisteredMessage, "G4AAKuFNyGj", "GameManager");
