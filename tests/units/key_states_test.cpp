// Key states: what each input operation changes, the per-frame ageing, and the trigger queries
// with their valid-time windows.
#include "units/key_states.h"

#include <gtest/gtest.h>

#include "core/logic_manager.h"
#include "core/logic_time.h"
#include "engine/player_loop.h"

namespace {

// The clock moves in quarter-second steps and only when Tick is called, so a test can place an
// operation at a known logic time: n ticks after InitLogic is n × 0.25 s. Key states take their
// time stamps from this shared clock, so it must be set up before they are used.
class KeyStatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerLoop::Reset();
        LogicTime::logicTickRate = 4;
        LogicManager::Init();
        // Quarter seconds: every logic time below is exact in single precision.
        LogicManager::instance()->logicTimeStep = 0.25f;
        LogicManager::InitLogic(1);
    }
    void TearDown() override {
        engine::PlayerLoop::Reset();
        // The rate is static and outlives the fixture. Left at 4, it would carry over into tests
        // that run later in the same process.
        LogicTime::logicTickRate = 30;
    }
    static void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) LogicManager::TickLogic();
    }
};

TEST_F(KeyStatesTest, EachOperationSetsItsFlagsDirectionAndTime) {
    struct Case {
        const char* operation;
        void (KeyStates::*apply)(engine::Vector2);
        bool pressed, dragged, doublePress, cancelled, downValid, upValid;
        bool keepsDirection;
    };
    const Case cases[] = {
        {"PressDown", &KeyStates::PressDown, true, false, false, false, true, false, true},
        {"PressUp", &KeyStates::PressUp, false, false, false, false, false, true, true},
        {"CancelPressUp", &KeyStates::CancelPressUp, false, false, false, true, false, true, false},
        {"DoublePressed", &KeyStates::DoublePressed, false, false, true, false, true, false, true},
        {"Drag", &KeyStates::Drag, true, true, false, false, false, false, true},
        {"CancelDrag", &KeyStates::CancelDrag, true, true, false, true, false, false, true},
    };
    // Two steps of 0.25 s put the logic time at 0.5, so the stamps checked after the loop cannot
    // be mistaken for a time of zero.
    Tick(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        KeyStates keys;
        // The flag starts as the opposite of the expected result, so a row passes only when the
        // operation itself writes cancelled.
        keys.cancelled = !c.cancelled;
        (keys.*c.apply)({0.6f, -0.8f});
        EXPECT_EQ(keys.pressed, c.pressed);
        EXPECT_EQ(keys.dragged, c.dragged);
        EXPECT_EQ(keys.doublePress, c.doublePress);
        EXPECT_EQ(keys.cancelled, c.cancelled);
        EXPECT_EQ(keys.downValid, c.downValid);
        EXPECT_EQ(keys.upValid, c.upValid);
        EXPECT_EQ(keys.direction,
                  c.keepsDirection ? engine::Vector2(0.6f, -0.8f) : engine::Vector2(0.0f, 0.0f));
    }
    KeyStates keys;
    keys.PressDown({});
    EXPECT_EQ(keys.pressDownTime, 0.5f);
    keys.PressUp({});
    EXPECT_EQ(keys.pressUpTime, 0.5f);
    keys.DoublePressed({});
    EXPECT_EQ(keys.doublePressTime, 0.5f);
    keys.TriggerDown();
    keys.TriggerUp();
    EXPECT_FALSE(keys.downValid);
    EXPECT_FALSE(keys.upValid);
}

// Age closes a frame: it carries pressed over into lastPressed, lets a drag live on while the key
// is held with a non-zero direction, and drops doublePress at once.
TEST_F(KeyStatesTest, AgeingRemembersPressedEndsIdleDragsAndForgetsDoublePress) {
    KeyStates keys;
    keys.Drag({1.0f, 0.0f});
    keys.DoublePressed({1.0f, 0.0f});
    keys.Age();
    EXPECT_TRUE(keys.lastPressed);
    EXPECT_TRUE(keys.dragged) << "held with a vector";
    EXPECT_FALSE(keys.doublePress);
    keys.Drag({0.0f, 0.0f});
    keys.Age();
    EXPECT_FALSE(keys.dragged) << "a zero vector ends the drag";
    keys.Drag({0.0f, 1.0f});
    keys.PressUp({0.0f, 1.0f});
    // The flag is forced on while the non-zero direction (0, 1) is still stored, which leaves the
    // released key as the one reason for Age to end the drag.
    keys.dragged = true;
    keys.Age();
    EXPECT_FALSE(keys.dragged) << "released";
    EXPECT_FALSE(keys.lastPressed);
}

// No tick runs here, so the time since the press stays 0 and Age alone turns the answer false. An
// inclusive window of length 0 would still say true, so valid time 0 has to be decided by the
// press edge and not by the clock.
TEST_F(KeyStatesTest, DownWithValidTimeZeroIsTheFrameOfThePressOnly) {
    KeyStates keys;
    keys.PressDown({});
    EXPECT_TRUE(keys.GetDown(0.0f));
    EXPECT_TRUE(keys.down());
    keys.Age();
    EXPECT_FALSE(keys.GetDown(0.0f));
    EXPECT_FALSE(keys.down());
    EXPECT_TRUE(keys.GetDown(-1.0f)) << "still in the default window";
}

TEST_F(KeyStatesTest, WindowsAreInclusiveAndNegativeMeansThreeTenths) {
    struct Case {
        const char* label;
        float validTime;
        int ticksAfterPress;
        bool expected;
    };
    // With the default of 0.3 s, a press 0.25 s old still counts and one 0.5 s old does not. The
    // exact matches rely on the step being representable in binary.
    const Case cases[] = {
        {"default, 0.25 s later", -1.0f, 1, true},        {"default, 0.5 s later", -1.0f, 2, false},
        {"0.5 s, exactly 0.5 s later", 0.5f, 2, true},    {"0.5 s, 0.75 s later", 0.5f, 3, false},
        {"0.25 s, exactly 0.25 s later", 0.25f, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        KeyStates keys;
        keys.PressDown({});
        keys.DoublePressed({});
        // The release comes after the press, yet GetDown must still answer true inside its window,
        // so PressUp may not clear downValid.
        keys.PressUp({});
        Tick(c.ticksAfterPress);
        EXPECT_EQ(keys.GetDown(c.validTime), c.expected);
        EXPECT_EQ(keys.GetUp(c.validTime), c.expected);
        EXPECT_EQ(keys.GetDoublePress(c.validTime), c.expected);
    }
}

TEST_F(KeyStatesTest, ConsumedOrCancelledTriggersNeverCount) {
    KeyStates keys;
    keys.PressDown({});
    keys.DoublePressed({});
    // Consuming the press also consumes the double press, since both share downValid.
    keys.TriggerDown();
    EXPECT_FALSE(keys.GetDown(-1.0f));
    EXPECT_FALSE(keys.GetDown(0.0f));
    EXPECT_FALSE(keys.GetDoublePress(-1.0f));
    keys.CancelPressUp({});
    // The cancelled release has just been stamped, so even the 5 s window covers it; the cancelled
    // flag is what blocks the answer.
    for (float validTime : {-1.0f, 0.0f, 5.0f}) EXPECT_FALSE(keys.GetUp(validTime)) << validTime;
    EXPECT_TRUE(keys.GetKeyState(KeyTriggerType::Cancelled, -1.0f));
    keys.PressDown({});
    EXPECT_FALSE(keys.cancelled) << "the next press clears the cancel";
    keys.PressUp({});
    keys.TriggerUp();
    EXPECT_FALSE(keys.GetUp(-1.0f));
}

TEST_F(KeyStatesTest, KeyStateAnswersEveryTriggerType) {
    KeyStates held;
    held.Drag({1.0f, 0.0f});
    KeyStates cancelled;
    cancelled.CancelPressUp({});
    struct Case {
        KeyTriggerType type;
        bool whenDragged, whenCancelledRelease;
    };
    // A drag is held but is no fresh press, so Down stays false, and a cancelled release is no Up.
    // The value 42 lies outside the listed types and falls back to the answer for Pressed.
    const Case cases[] = {
        {KeyTriggerType::Pressed, true, false},         {KeyTriggerType::Dragged, true, false},
        {KeyTriggerType::Down, false, false},           {KeyTriggerType::Up, false, false},
        {KeyTriggerType::DoublePress, false, false},    {KeyTriggerType::Unpressed, false, true},
        {KeyTriggerType::Undragged, false, true},       {KeyTriggerType::Cancelled, false, true},
        {static_cast<KeyTriggerType>(42), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_EQ(held.GetKeyState(c.type, -1.0f), c.whenDragged);
        EXPECT_EQ(cancelled.GetKeyState(c.type, -1.0f), c.whenCancelledRelease);
    }
}

}  // namespace
