// Identifiers of the rules' game events, by which authored data names them.
#include "modes/mode_events.h"

#include "core/game_event_type_info.h"
#include "modes/player_pp_manager.h"
#include "modes/player_respawn.h"
#include "modes/player_score_manager.h"

// Authored data stores the string, not the class name: keep it when a class is renamed, and never
// give two events the same one. The last argument is the group the event is listed under.
FRAY_GAME_EVENT_ID(GameMode_CriticalStart, "aFJSNP7rjPx", "Modes");
FRAY_GAME_EVENT_ID(GameMode_CriticalEnd, "Fp4d6oUTUCW", "Modes");
FRAY_GAME_EVENT_ID(ControlPoint_Activate, "XOZ2CtQqVRJ", "Modes");
FRAY_GAME_EVENT_ID(ControlPoint_Deactivate, "s0TqXEA6O4z", "Modes");
FRAY_GAME_EVENT_ID(ControlPoint_TakeOver, "a5USvzbyxyx", "Modes");
// Unlike its neighbours, this event carries a field, deltaTime.
FRAY_GAME_EVENT_ID(ControlPoint_Update, "ZxZOQ8B7e94", "Modes");
FRAY_GAME_EVENT_ID(DPControlPoint_Activate, "PHie00X0TyM", "Modes");
FRAY_GAME_EVENT_ID(DPControlPoint_Deactivate, "KUZe9gfJG2O", "Modes");
FRAY_GAME_EVENT_ID(DPControlPoint_Switch, "rGhEBLdPBZ8", "Modes");
FRAY_GAME_EVENT_ID(DPControlPoint_TakeOver, "wJv29JSIuxT", "Modes");
// The three announcements starting with Will carry the seconds left in `time`; the open and close
// events below are bare signals.
FRAY_GAME_EVENT_ID(ResLoadGameMode_WillOpenResPoint, "RzigsizTP8e", "Modes");
FRAY_GAME_EVENT_ID(ResLoadGameMode_WillOpenLoadPoint, "YKjDT5j6Nkm", "Modes");
FRAY_GAME_EVENT_ID(ResLoadGameMode_WillCloseResPoint, "LD1Fn0ZdoLD", "Modes");
FRAY_GAME_EVENT_ID(ResLoadGameMode_OpenResPoint, "8vcET0j9trC", "Modes");
FRAY_GAME_EVENT_ID(ResLoadGameMode_CloseResPoint, "yVucu7R4L1O", "Modes");
FRAY_GAME_EVENT_ID(ResLoadGameMode_OpenLoadPoint, "fhceIBox8rq", "Modes");
FRAY_GAME_EVENT_ID(ResLoadGameMode_CloseLoadPoint, "bD6jltHwDY3", "Modes");
// From here on the event classes are not declared in mode_events.h, which is why the score, PP and
// respawn headers are included above.
FRAY_GAME_EVENT_ID(PlayerScoreChangeMessage, "ynQYxsh6lmo", "Score");
FRAY_GAME_EVENT_ID(PlayerScore_Kill, "PAe0nG4W7Al", "Score");
FRAY_GAME_EVENT_ID(PPManager_AddPP, "KuwihIgaEvq", "PP");
FRAY_GAME_EVENT_ID(PPManager_ConsumePP, "2yw3QEKmHgD", "PP");
FRAY_GAME_EVENT_ID(PPManager_AddBounty, "iUqNY1b770h", "PP");
FRAY_GAME_EVENT_ID(PPManager_ResetBounty, "2fpTVdlk7E6", "PP");
// The first argument is the class itself, so its spelling must match the declaration exactly.
FRAY_GAME_EVENT_ID(PPManager_KillAssitPP, "1p8gj9KxjGM", "PP");
FRAY_GAME_EVENT_ID(PPManager_TimeBasedPP, "O9CDzfRtP3q", "PP");
FRAY_GAME_EVENT_ID(SpawnPlayer_Respawn, "rgcclXIRIzQ", "Spawn");
FRAY_GAME_EVENT_ID(SpawnPlayer_Interrupt, "AvrfVs2Bu3i", "Spawn");
