// Test helpers of the UI: a fixture that resets the engine and fixes the screen size, builders of
// small UI trees, and a pointer handler that records what it receives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "engine/camera.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect.h"

namespace uitest {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A root screen canvas (no scaler: one canvas unit per pixel).
    engine::Node* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0);
    /// A child with a rectangle: anchors, pivot, anchored position and size delta.
    engine::Node* MakeRect(engine::Node* parent, const std::string& name, engine::Vector2 anchorMin,
                           engine::Vector2 anchorMax, engine::Vector2 pos, engine::Vector2 size,
                           engine::Vector2 pivot = {0.5f, 0.5f});
    /// A centred child of `size` at `pos` (anchors at the parent's centre) with an Image.
    engine::Node* MakeImage(engine::Node* parent, const std::string& name, engine::Vector2 pos,
                            engine::Vector2 size);

    testsupport::LogCapture log_;
};

/// "<node>:<event>" entries of every Recorder.
std::vector<std::string>& Events();

/// Records the pointer events of the kinds it takes; `react` runs after recording (to destroy,
/// deactivate or disable in the middle of a gesture).
class Recorder : public ui::PointerHandler {
public:
    std::vector<ui::PointerEventKind> kinds{ui::PointerEventKind::Down,  ui::PointerEventKind::Up,
                                            ui::PointerEventKind::Click, ui::PointerEventKind::BeginDrag,
                                            ui::PointerEventKind::Drag,  ui::PointerEventKind::EndDrag};
    std::function<void(Recorder&, ui::PointerEventKind, const ui::PointerEventData&)> react;
    std::vector<ui::PointerEventData> received;

    bool HandlesPointer(ui::PointerEventKind kind) const override;
    void OnPointerDown(const ui::PointerEventData& d) override { Record(ui::PointerEventKind::Down, d); }
    void OnPointerUp(const ui::PointerEventData& d) override { Record(ui::PointerEventKind::Up, d); }
    void OnPointerClick(const ui::PointerEventData& d) override { Record(ui::PointerEventKind::Click, d); }
    void OnBeginDrag(const ui::PointerEventData& d) override { Record(ui::PointerEventKind::BeginDrag, d); }
    void OnDrag(const ui::PointerEventData& d) override { Record(ui::PointerEventKind::Drag, d); }
    void OnEndDrag(const ui::PointerEventData& d) override { Record(ui::PointerEventKind::EndDrag, d); }

private:
    void Record(ui::PointerEventKind kind, const ui::PointerEventData& data);
};

const char* KindName(ui::PointerEventKind kind);

}  // namespace uitest
