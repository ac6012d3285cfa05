/*
 * Binds each button event class to a fixed id string and a category path, and does the same for
 * the map-mark event. The rows run button by button in the order of the classes in the header,
 * with the same six happenings for each button.
 */
#include "units/button_events.h"

#include "core/game_event_type_info.h"

// The id is a literal, not derived from the class name, so renaming a class leaves its id as it
// was. An id has to stay unique and stay with its class, or whatever refers to it by id would
// reach another event.
FRAY_GAME_EVENT_ID(Actor_CMD_MoveDown, "R0nCcXyxy6b", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_MoveUp, "ITQjf86sd0o", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_MoveDragStart, "K8Nimyqmzt0", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_MoveDoublePress, "H1hUDiZK1lZ", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_MoveCancelDrag, "5NQzVX9YsAz", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_MoveCancelUp, "Y716IP5qIor", "Actor/CMD");
// Six rows per button, in the order Down, Up, DragStart, DoublePress, CancelDrag, CancelUp; a gap
// in that pattern shows a missing registration.
FRAY_GAME_EVENT_ID(Actor_CMD_AttackDown, "5cynt5hbeQc", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_AttackUp, "hTePeTz2HT7", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_AttackDragStart, "lhX7K8nUVm0", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_AttackDoublePress, "9kVRKvecfg7", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_AttackCancelDrag, "WrLPBuxkFKI", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_AttackCancelUp, "4vDm4KeaSh4", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_Skill0Down, "sSoMUXnaRzF", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_Skill0Up, "htTF08tWs49", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_Skill0DragStart, "m0097DOjByb", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_Skill0DoublePress, "O26soGiExcH", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_Skill0CancelDrag, "KLgkQeTqLrn", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_Skill0CancelUp, "tPyZQweincz", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_Skill1Down, "pMpRGnHboik", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_Skill1Up, "FbL2t9RetLr", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_Skill1DragStart, "2UP6LRuubi7", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_Skill1DoublePress, "hw7k3boEW0a", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_Skill1CancelDrag, "ZaxONhvei5U", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_Skill1CancelUp, "2Oydg7yrhrw", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_Skill2Down, "JUKAkcISkQo", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_Skill2Up, "E5dtl7h1qmh", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_Skill2DragStart, "PLmCkpBYTei", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_Skill2DoublePress, "FIhX2Tn3pMB", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_Skill2CancelDrag, "Q5mlsBj7O00", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_Skill2CancelUp, "NRtohDgt5wT", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_UltraDown, "V6BTN2pCb8j", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_UltraUp, "QCRxo6GW31B", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_UltraDragStart, "su7yX5DTLz2", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_UltraDoublePress, "dO4yuf5jeaa", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_UltraCancelDrag, "t7e4wVLfah4", "Actor/CMD");
FRAY_GAME_EVENT_ID(Actor_CMD_UltraCancelUp, "e3ndU6YAlV3", "Actor/CMD");
// Filed under "Actor", not "Actor/CMD" like the button events above, and the one event here that
// carries fields.
FRAY_GAME_EVENT_ID(Actor_Mark_Target, "VDab7CSvgve", "Actor");
