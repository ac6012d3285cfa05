// The game events of the battle rules: overtime, capture points and the two game modes. Events
// without fields are sent as bare signals (no message object).
#pragma once

#include "core/game_event.h"
#include "variables/control_point_take_over.h"

class GameMode_CriticalStart : public GameEventOf<GameMode_CriticalStart> {};
class GameMode_CriticalEnd : public GameEventOf<GameMode_CriticalEnd> {};

class ControlPoint_Activate : public GameEventOf<ControlPoint_Activate> {};
class ControlPoint_Deactivate : public GameEventOf<ControlPoint_Deactivate> {};
/// After every step of an active point that a team owns.
class ControlPoint_Update : public GameEventOf<ControlPoint_Update> {
public:
    float deltaTime = 0.0f;
    void Init() override { deltaTime = 0.0f; }
};

class DPControlPoint_Activate : public GameEventOf<DPControlPoint_Activate> {};
class DPControlPoint_Deactivate : public GameEventOf<DPControlPoint_Deactivate> {};
/// offenseTeam differs after a neutral step from its value before it.
class DPControlPoint_Switch : public GameEventOf<DPControlPoint_Switch> {};
class DPControlPoint_TakeOver : public GameEventOf<DPControlPoint_TakeOver> {};

/// Base of the resource-and-load mode's announcements: what happens in `time` seconds.
class ResLoadGameMode_InformEvent {
public:
    virtual ~ResLoadGameMode_InformEvent() = default;
    float time = 0.0f;
};
class ResLoadGameMode_WillOpenResPoint : public GameEventOf<ResLoadGameMode_WillOpenResPoint>,
                                         public ResLoadGameMode_InformEvent {
public:
    void Init() override { time = 0.0f; }
};
class ResLoadGameMode_WillOpenLoadPoint : public GameEventOf<ResLoadGameMode_WillOpenLoadPoint>,
                                          public ResLoadGameMode_InformEvent {
public:
    void Init() override { time = 0.0f; }
};
/// Declared for the read-outs; the mode never sends it.
class ResLoadGameMode_WillCloseResPoint : public GameEventOf<ResLoadGameMode_WillCloseResPoint>,
                                          public ResLoadGameMode_InformEvent {
public:
    void Init() override { time = 0.0f; }
};
class ResLoadGameMode_OpenResPoint : public GameEventOf<ResLoadGameMode_OpenResPoint> {};
class ResLoadGameMode_CloseResPoint : public GameEventOf<ResLoadGameMode_CloseResPoint> {};
class ResLoadGameMode_OpenLoadPoint : public GameEventOf<ResLoadGameMode_OpenLoadPoint> {};
class ResLoadGameMode_CloseLoadPoint : public GameEventOf<ResLoadGameMode_CloseLoadPoint> {};
