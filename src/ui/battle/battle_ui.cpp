/*
 * Holds the shared state of the battle canvas and converts or clamps screen positions for it.
 * Awake indexes the hero layouts by node name and hides them; when the player's actor is
 * registered, the matching one is shown and the skill icons are loaded. Update then keeps the
 * followed target's screen position current. CancelAreaUI and ActorButtonLayout find this root
 * among their parents and write themselves into its references, so those stay empty until the
 * children have run. Event handlers are added and removed in pairs with enabling and disabling.
 */
#include "ui/battle/battle_ui.h"

#include <cmath>

#include "core/game_event.h"
#include "core/global_game_event.h"
#include "engine/camera.h"
#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect.h"
#include "engine/ui/texture.h"
#include "match/game_manager.h"
#include "match/game_manager_events.h"
#include "match/match_driver.h"
#include "ui/battle/battle_readings.h"
#include "ui/battle/cancel_area_ui.h"
#include "ui/battle/hud_commands.h"
#include "units/actor.h"

float BattleUI::uiScaler() const {
    const ui::CanvasScaler* scaler = canvasScaler.get();
    return scaler != nullptr ? scaler->scaleFactor() : 1.0f;
}

// Normalises the point within the canvas's pixels, maps that onto a rectangle centred on the local
// origin, then transforms it to world space. For a 1920 by 1080 pixel area and a canvas size of
// 960 by 540, the point (1440, 540) becomes 0.75 and 0.5, which is local (240, 0). Before Awake
// has found a canvas, the screen point comes back unchanged.
engine::Vector3 BattleUI::GetWorldPoint(engine::Vector2 screenPoint) const {
    const ui::Canvas* c = m_canvas.get();
    if (c == nullptr) return {screenPoint.x, screenPoint.y, 0.0f};
    const engine::Rect pixels = c->pixelRect();
    // Clamping is what puts outside points on the edge; an area without width or height maps to 0
    // instead of dividing by zero.
    const float nx =
        pixels.width > 0 ? engine::Mathf::Clamp01((screenPoint.x - pixels.x) / pixels.width) : 0.0f;
    const float ny =
        pixels.height > 0 ? engine::Mathf::Clamp01((screenPoint.y - pixels.y) / pixels.height) : 0.0f;
    const auto* rect = GetComponent<ui::Rect>();
    // A root screen canvas is the screen divided by its scale.
    const engine::Vector2 size = c->size();
    const engine::Vector3 local{engine::Mathf::Lerp(-size.x / 2, size.x / 2, nx),
                                engine::Mathf::Lerp(-size.y / 2, size.y / 2, ny), 0.0f};
    return rect != nullptr ? rect->TransformPoint(local) : transform().TransformPoint(local);
}

// The cancel area tests in world space, so the screen position is converted first.
bool BattleUI::ChekcCancel(engine::Vector2 screenPosition) const {
    const CancelAreaUI* area = cancelArea.get();
    return area != nullptr && area->CheckCancel(GetWorldPoint(screenPosition));
}

void BattleUI::SetCancelAreaVisible(bool visible) {
    if (CancelAreaUI* area = cancelArea.get()) area->SetVisible(visible);
}

namespace {

// The division is done on integers before the cast, so an odd width of 1081 gives 540, not 540.5.
engine::Vector2 ScreenCentreHalved() {
    return {static_cast<float>(engine::Screen::width() / 2),
            static_cast<float>(engine::Screen::height() / 2)};
}

}  // namespace

engine::Vector2 BattleUI::GetRadiusLimit(float scale, engine::Vector2 target) {
    return GetRadiusLimit(scale, target, ScreenCentreHalved());
}

engine::Vector2 BattleUI::GetRadiusLimit(float scale, engine::Vector2 target, engine::Vector2 center) {
    float ignored = 0.0f;
    return GetRadiusLimit(scale, target, center, ignored);
}

// Points inside the circle come back untouched with a zero overshoot; others are pulled along
// their line to the centre. With height 1000 and scale 0.2 the radius is 200, so an offset of
// (300, 400) has length 500, overshoots by 300 and becomes (120, 160).
engine::Vector2 BattleUI::GetRadiusLimit(float scale, engine::Vector2 target, engine::Vector2 center,
                                         float& deltaDistance) {
    const float radius = static_cast<float>(engine::Screen::height()) * scale;
    const engine::Vector2 d = target - center;
    const float sq = d.x * d.x + d.y * d.y;
    deltaDistance = 0.0f;
    // Comparing squares leaves the root for points outside. It also means that length is above
    // zero when it is used as a divisor below.
    if (sq <= radius * radius) return target;
    const float length = std::sqrt(sq);
    deltaDistance = length - radius;
    return center + d * (radius / length);
}

engine::Vector2 BattleUI::GetBorderClampLimit(float borderScale, engine::Vector2 target) {
    float ignored = 0.0f;
    return GetBorderClampLimit(borderScale, target, ignored);
}

engine::Vector2 BattleUI::GetBorderClampLimit(float borderScale, engine::Vector2 target,
                                              float& deltaDistance) {
    const engine::Vector2 screen{static_cast<float>(engine::Screen::width()),
                                 static_cast<float>(engine::Screen::height())};
    const engine::Vector2 center = screen * 0.5f;
    // This is half the size of the inset rectangle: on a 1000 by 500 screen, a borderScale of 0.2
    // gives 400 by 200.
    const engine::Vector2 half = screen * ((1.0f - borderScale) / 2.0f);
    const engine::Vector2 before = target - center;
    engine::Vector2 d = before;
    // Both steps scale the whole offset, so a point beyond a corner lands on the border along the
    // line to the centre.
    if (std::fabs(d.x) > half.x) d = d * (half.x / std::fabs(d.x));
    // The second step works on the already scaled offset and only shrinks it, so the horizontal
    // limit still holds. With half extents of 400 by 200, (800, 800) becomes (400, 400) and then
    // (200, 200).
    if (std::fabs(d.y) > half.y) d = d * (half.y / std::fabs(d.y));
    const engine::Vector2 moved = before - d;
    deltaDistance = std::sqrt(moved.x * moved.x + moved.y * moved.y);
    return center + d;
}

void BattleUI::OnStatusButtonClick() {
    if (engine::Node* panel = statusPanel.get()) panel->SetActive(true);
}

void BattleUI::OnGroupButtonClick() {
    // Marks are not gated by disableControl.
    Actor* hero = GameManager::myPlayer();
    // There is no position or id to send until a local hero exists.
    if (hero == nullptr) return;
    hud::SendCommand(InputCommand::MarkGroup(hero->transform().position(), hero->id));
}

void BattleUI::Exit() {
    if (GameManager* gm = GameManager::gm()) gm->GameFinishTransitScene();
}

void BattleUI::Awake() {
    SingletonBehaviour<BattleUI>::Awake();
    m_layoutDict.clear();
    if (engine::Node* parent = actorLayoutsParent.get()) {
        for (const auto& child : parent->children()) {
            // The node name is the key that OnPlayerActorCreate looks up with the hero's
            // ActorName, so the two must match exactly. Of two children with the same name, the
            // later one replaces the earlier in the map, though both are hidden.
            m_layoutDict[child->name()] = child.get();
            child->SetActive(false);
        }
    }
    if (engine::Node* panel = statusPanel.get()) panel->SetActive(false);
    m_canvas = GetComponent<ui::Canvas>();
}

void BattleUI::OnEnable() {
    // The flag keeps registration and removal one to one, so repeated enabling does not add the
    // handlers twice.
    if (m_listening) return;
    GlobalGameEvent::AddEventHandler<GameManager_PlayerActorRegisteredMessage>(
        GameEventHandler::Bind<&BattleUI::OnPlayerActorCreate>(this));
    GlobalGameEvent::AddEventHandler<GameManager_GameFinishedEvent>(
        GameEventHandler::Bind<&BattleUI::OnGameFinished>(this));
    m_listening = true;
}

void BattleUI::OnDisable() {
    if (!m_listening) return;
    // Removal has to name the same method and object as OnEnable did; a handler added there needs
    // its counterpart here.
    GlobalGameEvent::RemoveEventHandler<GameManager_PlayerActorRegisteredMessage>(
        GameEventHandler::Bind<&BattleUI::OnPlayerActorCreate>(this));
    GlobalGameEvent::RemoveEventHandler<GameManager_GameFinishedEvent>(
        GameEventHandler::Bind<&BattleUI::OnGameFinished>(this));
    m_listening = false;
}

void BattleUI::OnPlayerActorCreate() {
    // The handler takes no argument and reads the current event from the shared instance; a
    // different type gives null from the cast and is ignored.
    auto* message = dynamic_cast<GameManager_PlayerActorRegisteredMessage*>(GameEvent::instance());
    if (message == nullptr || message->actor == nullptr) return;
    Actor* hero = message->actor;
    actor = hero;
    // The old layout is hidden and forgotten before the lookup, so a hero without a layout leaves
    // none current rather than the previous hero's.
    if (engine::Node* previous = currentActorLayout.get()) previous->SetActive(false);
    currentActorLayout.reset();
    if (skillIconLoader) {
        // Zero is passed to the loader when the local player has no record.
        std::int32_t heroId = 0;
        if (const PlayerInfo* info = GameManager::GetPlayerInfo(hud::LocalPlayerId()))
            heroId = info->playerData.actorId;
        for (std::int32_t i = 0; i < 3; ++i)
            skillIcon[static_cast<std::size_t>(i)] = skillIconLoader(heroId, i);
        ultraIcon = skillIconLoader(heroId, 3);
    }
    const std::string name = hero->ActorName();
    auto it = m_layoutDict.find(name);
    // By this point the actor and icons already belong to the new hero; only the layout is missing
    // when this returns early.
    if (it == m_layoutDict.end() || it->second.get() == nullptr) {
        engine::Debug::LogError(engine::Format("Actor {0} has no layout", name));
        return;
    }
    currentActorLayout = it->second;
    it->second->SetActive(true);
}

void BattleUI::OnGameFinished() {
    node().SetActive(false);
}

void BattleUI::Update() {
    engine::Camera* camera = engine::Camera::main();
    const hud::BattleReadings& readings = hud::Readings();
    // Without a camera or a target, followScreenPos keeps its last value.
    if (camera == nullptr || !readings.hasFollowTarget) return;
    const engine::Vector3 s =
        camera->WorldToScreenPoint(readings.followTargetPosition + followScreenTargetOffset);
    followScreenPos = {s.x, s.y};
}

void BattleUI::OnValidate() {
    // Fills only an empty reference, so a scaler assigned by hand is kept.
    if (!canvasScaler) canvasScaler = GetComponent<ui::CanvasScaler>();
}

void BattleUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("actorLayoutsParent", actorLayoutsParent);
    v.Field("canvasScaler", canvasScaler);
    v.Field("statusPanel", statusPanel);
    v.Field("followScreenTargetOffset", followScreenTargetOffset);
}

// Copies each button's placement from the reference layout; a button absent on either side is
// skipped by SyncTransform.
void ActorButtonLayout::UpdatePosition() {
    const ActorButtonLayout* reference = alignLayout.get();
    if (reference == nullptr) return;
    SyncTransform(reference->attackButton.get(), attackButton.get());
    SyncTransform(reference->skill0Button.get(), skill0Button.get());
    SyncTransform(reference->skill1Button.get(), skill1Button.get());
    SyncTransform(reference->skill2Button.get(), skill2Button.get());
    SyncTransform(reference->ultraButton.get(), ultraButton.get());
    SyncTransform(reference->moveButton.get(), moveButton.get());
}

void ActorButtonLayout::SyncTransform(engine::Node* from, engine::Node* to) {
    if (from == nullptr || to == nullptr) return;
    engine::Transform& a = from->transform();
    engine::Transform& b = to->transform();
    // Comparing before each write leaves a transform that is already aligned untouched.
    if (b.position() != a.position()) b.set_position(a.position());
    if (b.rotation() != a.rotation()) b.set_rotation(a.rotation());
    if (b.localScale() != a.localScale()) b.set_localScale(a.localScale());
}

void ActorButtonLayout::Awake() {
    m_battle_UI = GetComponentInParent<BattleUI>(true);
}

void ActorButtonLayout::OnEnable() {
    // Only a layout that has a reference to align to becomes the root's current button layout. The
    // root is looked up in Awake, which must have run before this.
    if (!alignLayout) return;
    if (BattleUI* root = m_battle_UI.get()) root->currentActorButtonLayout = this;
}

void ActorButtonLayout::Start() {
    if (alignLayout) UpdatePosition();
}

void ActorButtonLayout::VisitFields(engine::FieldVisitor& v) {
    v.Field("alignLayout", alignLayout);
    v.Field("attackButton", attackButton);
    v.Field("skill0Button", skill0Button);
    v.Field("skill1Button", skill1Button);
    v.Field("skill2Button", skill2Button);
    v.Field("ultraButton", ultraButton);
    v.Field("moveButton", moveButton);
}
