/*
 * Sets up and tears down the scene that HUD tests run in. SetUp resets the shared readings and the
 * static minimap list and adds a recording stream; TearDown clears them again and puts the
 * battle's own readings source back, so values left there do not reach the next test. In between,
 * a test builds a canvas tree, plus a camera or driver if it needs one, and collects the recorded
 * commands with TakeCommands, which Describe turns into short text for comparison.
 */
#include "ui/battle/support/hud_fixture.h"

#include <cmath>
#include <cstdio>

#include "engine/camera.h"
#include "engine/time.h"
#include "engine/ui/asset_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect.h"
#include "ui/battle/battle_ui.h"
#include "ui/battle/minimap.h"
#include "ui/battle/registration.h"

namespace hudtest {

void HudTest::SetUp() {
    BattleScene::SetUp();
    hud::RegisterTypes();
    engine::Screen::SetResolution(1280, 720);
    // With no source installed, the readings keep what a test writes by hand.
    hud::SetReadingsSource(nullptr);
    hud::MutableReadings() = hud::BattleReadings{};
    MinimapUI::agentsToAdd().clear();
    stream = MakeNode("Stream")->AddComponent<RecordingStream>();
}

void HudTest::TearDown() {
    hud::SetReadingsSource(hud::FillReadingsFromBattle);
    hud::MutableReadings() = hud::BattleReadings{};
    MinimapUI::agentsToAdd().clear();
    BattleScene::TearDown();
    // Assets go last, so they outlive whatever the scene's own teardown destroys.
    ui::AssetStore::UnloadAll();
}

void HudTest::StartDriver() {
    // A repeated call keeps the first manager.
    if (manager != nullptr) return;
    manager = MakeManager();
    // Not stepped: a driver whose match has not started holds engine time still.
    manager->set_enabled(false);
    engine::Time::set_timeScale(1.0f);
}

engine::Node* HudTest::MakeHudCanvas(float scale) {
    engine::Node* node = MakeNode("Canvas");
    // The node stays inactive until canvasScaler is linked, so activation finds the tree fully
    // wired.
    node->SetActive(false);
    node->AddComponent<ui::Rect>();
    node->AddComponent<ui::Canvas>();
    auto* scaler = node->AddComponent<ui::CanvasScaler>();
    scaler->set_constantScaleFactor(scale);
    battleUI = node->AddComponent<BattleUI>();
    battleUI->canvasScaler = scaler;
    node->SetActive(true);
    return node;
}

engine::Node* HudTest::MakeChild(engine::Node* parent, const std::string& name, engine::Vector2 pos,
                                 engine::Vector2 size, const std::function<void(engine::Node&)>& setup) {
    engine::Node* node = parent != nullptr ? engine::Node::Create(name, parent) : MakeNode(name);
    node->SetActive(false);
    auto* rect = node->AddComponent<ui::Rect>();
    rect->set_sizeDelta(size);
    rect->set_anchoredPosition(pos);
    if (setup) setup(*node);
    node->SetActive(true);
    return node;
}

engine::Node* HudTest::MakeMainCamera(engine::Vector3 position, engine::Vector3 euler) {
    engine::Node* node = MakeNode("Main Camera");
    node->set_tag("MainCamera");
    node->transform().set_position(position);
    node->transform().set_rotation(engine::Quaternion::Euler(euler.x, euler.y, euler.z));
    node->AddComponent<engine::Camera>();
    return node;
}

std::vector<InputCommand> HudTest::TakeCommands() {
    std::vector<InputCommand> out;
    // Swapping with an empty vector hands the commands over and empties the record in one step.
    // The player ids are parallel to them by index and are dropped too, so read stream->players
    // before calling this.
    out.swap(stream->added);
    stream->players.clear();
    return out;
}

std::string Describe(const InputCommand& c) {
    // Indexed by the numeric value of cmd, so the order must follow the enum and the value must
    // lie in 0 to 6.
    static const char* const kinds[] = {"None",    "Press",      "DoublePress",  "Drag",
                                        "Release", "CancelDrag", "CancelRelease"};
    char buffer[96];
    // Rounded to hundredths so that float noise of the conversions does not show.
    std::snprintf(buffer, sizeof buffer, "%s(%.2f,%.2f)", kinds[static_cast<int>(c.cmd)],
                  std::round(c.x * 100.0f) / 100.0f + 0.0f, std::round(c.y * 100.0f) / 100.0f + 0.0f);
    return buffer;
}

std::vector<std::string> Describe(const std::vector<InputCommand>& commands) {
    std::vector<std::string> out;
    for (const InputCommand& c : commands) out.push_back(Describe(c));
    return out;
}

}  // namespace hudtest
