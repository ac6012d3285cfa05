/*
 * Checks that a debug-draw callback may destroy a body or replace the callbacks while
 * DrawDebugData is running, with the effect held back until that drawing ends. The callbacks are
 * plain functions without a context argument, so they reach the running test through g_drawing.
 * SetUp points it at the test's own Drawing before registering them; a test then sets its request
 * there, draws, and reads back the count of line vertices.
 */
#include <gtest/gtest.h>

#include "native/plugin/native_box2d.h"
#include "native/plugin/support/plugin_script.h"

namespace {

using plugin_test::BodyAt;
using plugin_test::Shape;

struct Drawing {
    NpWorld* world = nullptr;
    // Destroyed at the next vertex and then cleared, so one drawing makes the request once.
    NpBody* victim = nullptr;
    int lineVertices = 0;
    int32_t mode = 0;
    // Overwritten at each vertex, so a test sees the answer given at the last one, after any
    // destruction was requested.
    bool lockedWhileDrawing = false;
    bool resetOnFirstEnd = false;
};
Drawing* g_drawing = nullptr;

void OnBeginDraw(int32_t mode) {
    g_drawing->mode = mode;
}
void OnEndDraw() {
    if (g_drawing->resetOnFirstEnd) {
        g_drawing->resetOnFirstEnd = false;
        InitDebugDraw(0, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
}
void OnVertex(float, float, float) {
    // Vertices of other primitive modes are left out, so the expected totals depend on outlines
    // alone.
    if (g_drawing->mode == NP_DRAW_LINES) ++g_drawing->lineVertices;
    g_drawing->lockedWhileDrawing = IsWorldLocked(g_drawing->world);
    if (g_drawing->victim != nullptr) {
        DestroyBody(g_drawing->world, g_drawing->victim);
        g_drawing->victim = nullptr;
    }
}
void OnColor(float, float, float, float) {}

class PluginDebugDraw : public ::testing::Test {
protected:
    void SetUp() override {
        g_drawing = &drawing;
        world = drawing.world = CreateWorld({0.0f, 0.0f});
        for (int i = 0; i < 2; ++i) {
            boxes[i] = CreateBody(world, BodyAt(STATIC_BODY, 3.0f * static_cast<float>(i), 0.0f));
            AddBoxFixture(boxes[i], 0.5f, 0.5f, {0.0f, 0.0f}, 0.0f, Shape(i + 1));
        }
        InitDebugDraw(0x1, OnBeginDraw, OnEndDraw, OnVertex, OnColor, nullptr);
    }
    void TearDown() override {
        // The callbacks dereference g_drawing, so they are unregistered before it becomes null.
        InitDebugDraw(0, nullptr, nullptr, nullptr, nullptr, nullptr);
        DestroyWorld(world);
        g_drawing = nullptr;
    }

    Drawing drawing;
    NpWorld* world = nullptr;
    NpBody* boxes[2] = {};
};

// Both boxes are drawn whole (four edges of two vertices each): changes asked for by a draw
// callback wait until the drawing is done.
TEST_F(PluginDebugDraw, BodyDestroyedFromADrawCallbackGoesAfterTheDrawing) {
    for (NpBody* victim : {boxes[1], boxes[0]}) {
        drawing.lineVertices = 0;
        drawing.victim = victim;
        DrawDebugData(world);
        // The first pass still draws both boxes, 2 * 4 * 2 = 16; the second finds boxes[1] gone
        // and draws 8.
        EXPECT_EQ(drawing.lineVertices, victim == boxes[1] ? 16 : 8);
        EXPECT_TRUE(drawing.lockedWhileDrawing);
        EXPECT_FALSE(IsWorldLocked(world));
    }
    EXPECT_EQ(GetBodyCount(world), 0);
}

// Callbacks replaced while a drawing runs apply from the next drawing on.
TEST_F(PluginDebugDraw, CallbacksReplacedWhileDrawingApplyToTheNextDrawing) {
    drawing.resetOnFirstEnd = true;
    DrawDebugData(world);
    EXPECT_EQ(drawing.lineVertices, 16);
    DrawDebugData(world);
    // The count is not reset between drawings, so staying at 16 shows that OnVertex was not called
    // again.
    EXPECT_EQ(drawing.lineVertices, 16);
}

}  // namespace
