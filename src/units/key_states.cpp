/*
 * Input commands write flags and logic times into the state, and the Get methods answer from them
 * without changing anything. A press or release stays valid until a task consumes it, while the
 * same-frame tests compare with the previous frame's hold, so Age has to run once at the end of
 * each logic frame.
 */
#include "units/key_states.h"

#include "core/logic_time.h"

void KeyStates::PressDown(engine::Vector2 dir) {
    pressed = true;
    cancelled = false;
    direction = dir;
    downValid = true;
    pressDownTime = LogicTime::logicTime();
}

void KeyStates::PressUp(engine::Vector2 dir) {
    pressed = false;
    cancelled = false;
    direction = dir;
    upValid = true;
    pressUpTime = LogicTime::logicTime();
}

void KeyStates::CancelPressUp(engine::Vector2 /*dir*/) {
    pressed = false;
    cancelled = true;
    direction = {0.0f, 0.0f};
    upValid = true;
    pressUpTime = LogicTime::logicTime();
}

// Does not set the hold flag; only the press and drag commands do.
void KeyStates::DoublePressed(engine::Vector2 dir) {
    doublePress = true;
    cancelled = false;
    direction = dir;
    downValid = true;
    doublePressTime = LogicTime::logicTime();
}

void KeyStates::Drag(engine::Vector2 dir) {
    pressed = true;
    dragged = true;
    cancelled = false;
    direction = dir;
}

// The button still counts as held and keeps its direction, so the Cancelled trigger does not
// answer until a release.
void KeyStates::CancelDrag(engine::Vector2 dir) {
    pressed = true;
    dragged = true;
    cancelled = true;
    direction = dir;
}

bool KeyStates::Within(float since, float validTime) {
    // With -1, a press at time 10.0 still counts at 10.2 but no longer at 10.4. Callers handle 0
    // before coming here, as it would otherwise get the default window.
    const float window = validTime > 0.0f ? validTime : DEFAULT_VALID_TIME;
    return LogicTime::logicTime() - since <= window;
}

bool KeyStates::GetDown(float validTime) const {
    if (!downValid) return false;
    // Compares holds, not times: a press released again within the same frame fails here, yet
    // passes with a positive window.
    if (validTime == 0.0f) return pressed && !lastPressed;
    return Within(pressDownTime, validTime);
}

bool KeyStates::GetUp(float validTime) const {
    if (cancelled || !upValid) return false;
    if (validTime == 0.0f) return !pressed && lastPressed;
    return Within(pressUpTime, validTime);
}

bool KeyStates::GetDoublePress(float validTime) const {
    // Shares its flag with the plain press, so consuming one consumes both.
    if (!downValid) return false;
    if (validTime == 0.0f) return doublePress;
    return Within(doublePressTime, validTime);
}

bool KeyStates::GetKeyState(KeyTriggerType type, float validTime) const {
    switch (type) {
        case KeyTriggerType::Dragged:
            return dragged;
        case KeyTriggerType::Down:
            return GetDown(validTime);
        case KeyTriggerType::Up:
            return GetUp(validTime);
        case KeyTriggerType::DoublePress:
            return GetDoublePress(validTime);
        case KeyTriggerType::Unpressed:
            return !pressed;
        case KeyTriggerType::Undragged:
            return !dragged;
        case KeyTriggerType::Cancelled:
            return !pressed && cancelled;
        case KeyTriggerType::Pressed:
        // Values outside the enum are answered as Pressed.
        default:
            return pressed;
    }
}

void KeyStates::VisitFields(engine::FieldVisitor& v) {
    v.Field("pressed", pressed);
    v.Field("dragged", dragged);
    v.Field("doublePress", doublePress);
    v.Field("cancelled", cancelled);
    v.Field("pressDownTime", pressDownTime);
    v.Field("pressUpTime", pressUpTime);
    v.Field("doublePressTime", doublePressTime);
    v.Field("direction", direction);
    v.Field("lastPressed", lastPressed);
    v.Field("downValid", downValid);
    v.Field("upValid", upValid);
}
