// The global variable table of a match: match-wide values shared by authored data, game modes and
// the HUD, and the logic clock as read-only variables. Created on first use, kept across scene loads,
// discarded by Clear().
#pragma once

#include <cstdint>

#include "core/int_arith.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "variables/logic_unit_team.h"
#include "variables/object_handle.h"
#include "variables/variable_table.h"

// myPlayer's accessor is built with the units, where Actor is whole (the manifest says so); the
// camera follower is presentation, which the simulation never sees defined.
class Actor;
class FollowTarget;
FRAY_OPAQUE_HANDLE_CLASS(FollowTarget);

class GameVT : public engine::Component, public ISingletonVariableTable {
public:
    /// The score at which a team's progress bar is full.
    inline static float TARGET_SCORE = 100.0f;

    Actor* myPlayer = nullptr;
    FollowTarget* cameraFollow = nullptr;
    // The capture points belong to a scene while the table outlives scene loads: handles, so that
    // a point destroyed with its scene reads as none instead of dangling.
    engine::Ref<engine::Object> controlPoint0;
    engine::Ref<engine::Object> controlPoint1;
    engine::Ref<engine::Object> controlPoint2;
    engine::Ref<engine::Object> controlPoint3;
    engine::Ref<engine::Object> controlPoint4;
    /// Control-point take-overs since this table was created.
    std::int32_t pointTakeOver = 0;
    float team1Score = 0.0f;
    float team2Score = 0.0f;
    LogicUnitTeam controlTeam = LogicUnitTeam::Neutral;
    float criticalTimeScale = 0.0f;

    static float Time_LogicTime();
    static float Time_LogicDeltaTime();
    static std::int32_t Time_LogicFrame();

    /// The current table; creates a "GameVT" node (kept across scene loads) when there is none or
    /// the last one was destroyed. Never null. Every GameVT variable read comes through here, so the
    /// common case is one test of a pointer that the table clears when it is destroyed.
    static GameVT* instance() {
        if (s_current != nullptr) [[likely]]
            return s_current;
        return Create();
    }
    /// Destroys the current table's node at once; the next instance() read creates a fresh table.
    static void Clear();

    /// Counts one take-over; the global take-over event handler calls it.
    void OnControlPointTakeOver() { pointTakeOver = intarith::Add(pointTakeOver, 1); }

    ~GameVT() override;

protected:
    /// Counts the global ControlPoint_TakeOver events while the table lives.
    void Awake() override;
    void OnDestroy() override;

private:
    static GameVT* Create();

    // The current table, or null once it has been destroyed (its destructor clears it): the same
    // moment a handle to it would read as none, without the handle's registry lookup.
    inline static GameVT* s_current = nullptr;
};
