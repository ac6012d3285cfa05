// The state of one button of a player actor, as the input commands of the logic frames left it:
// held, dragged, cancelled, the logic times of its last press, release and double press, its
// direction, and whether a press or a release is still waiting to be consumed by a task.
#pragma once

#include <cstdint>

#include "engine/field_visitor.h"
#include "engine/vector2.h"

/// The condition under which a key counts as triggered for a task or a variable test.
enum class KeyTriggerType : std::int32_t {
    Pressed = 0,
    Dragged = 1,
    Down = 2,
    Up = 3,
    DoublePress = 4,
    Unpressed = 5,
    Undragged = 6,
    Cancelled = 7,
};
FRAY_ENUM(KeyTriggerType, {KeyTriggerType::Pressed, "Pressed"}, {KeyTriggerType::Dragged, "Dragged"},
          {KeyTriggerType::Down, "Down"}, {KeyTriggerType::Up, "Up"},
          {KeyTriggerType::DoublePress, "DoublePress"}, {KeyTriggerType::Unpressed, "Unpressed"},
          {KeyTriggerType::Undragged, "Undragged"}, {KeyTriggerType::Cancelled, "Cancelled"});

class KeyStates {
public:
    /// The window (seconds) a negative valid time stands for.
    static constexpr float DEFAULT_VALID_TIME = 0.3f;

    bool pressed = false;
    bool dragged = false;
    /// A double press arrived in this logic frame.
    bool doublePress = false;
    /// The last drag or release was a cancelling one.
    bool cancelled = false;
    float pressDownTime = 0.0f;
    float pressUpTime = 0.0f;
    float doublePressTime = 0.0f;
    /// Stick or aim vector of the last command, length at most 1.
    engine::Vector2 direction{0.0f, 0.0f};
    /// `pressed` at the end of the previous logic frame.
    bool lastPressed = false;
    /// A press (or double press) waits to be consumed.
    bool downValid = false;
    /// A release waits to be consumed.
    bool upValid = false;

    void PressDown(engine::Vector2 dir);
    void PressUp(engine::Vector2 dir);
    /// A release that cancels: the direction is cleared whatever `dir` holds.
    void CancelPressUp(engine::Vector2 dir);
    void DoublePressed(engine::Vector2 dir);
    void Drag(engine::Vector2 dir);
    void CancelDrag(engine::Vector2 dir);
    /// Consumes the waiting press.
    void TriggerDown() { downValid = false; }
    /// Consumes the waiting release.
    void TriggerUp() { upValid = false; }
    /// The end of a logic frame: remembers `pressed`, ends a drag that was released or whose
    /// vector is zero, and forgets the double press.
    void Age() {
        lastPressed = pressed;
        dragged = dragged && pressed && !(direction == engine::Vector2{0.0f, 0.0f});
        doublePress = false;
    }

    /// Held now and not at the end of the previous frame.
    bool down() const { return pressed && !lastPressed; }
    bool up() const { return !pressed && lastPressed; }
    /// validTime 0: a press in this frame; positive: within that many seconds; negative: within
    /// DEFAULT_VALID_TIME. Always false once the press was consumed.
    bool GetDown(float validTime) const;
    /// As GetDown for the release; a cancelled release never counts.
    bool GetUp(float validTime) const;
    bool GetDoublePress(float validTime) const;
    bool GetKeyState(KeyTriggerType type, float validTime) const;

    /// Every field, in declaration order (state hash, dump and authored data).
    void VisitFields(engine::FieldVisitor& v);

private:
    static bool Within(float since, float validTime);
};

/// A button's key state held by value in its actor, read as a pointer: the exported Cmd_… variables
/// hand out a KeyStates* that stays valid as long as the actor, and a write copies the given state
/// in (null clears it), so no actor ever points at another actor's key state.
class KeyStateSlot {
public:
    KeyStates* operator->() { return &m_state; }
    const KeyStates* operator->() const { return &m_state; }
    KeyStates& operator*() { return m_state; }
    const KeyStates& operator*() const { return m_state; }
    operator KeyStates*() { return &m_state; }
    KeyStateSlot& operator=(const KeyStates* value) {
        m_state = value != nullptr ? *value : KeyStates{};
        return *this;
    }
    /// A fresh state (a birth).
    void Reset() { m_state = KeyStates{}; }
    void VisitFields(engine::FieldVisitor& v) { m_state.VisitFields(v); }

private:
    KeyStates m_state;
};
