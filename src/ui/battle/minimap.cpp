/*
 * Markers in the world register with the minimap, which clones an icon for each and moves it every
 * late frame from world to map coordinates. A marker enabled before the minimap exists waits in a
 * static queue that Start drains. Icons find their unit or control point through their agent,
 * which is therefore assigned before the clone is activated. Hero icons fade with visibility,
 * while control point icons dim when their point is inactive.
 */
#include "ui/battle/minimap.h"

#include <algorithm>

#include "core/global_game_event.h"
#include "core/logic_behaviour.h"
#include "engine/camera.h"
#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/node.h"
#include "engine/quaternion.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect.h"
#include "match/game_level.h"
#include "match/game_manager.h"
#include "match/game_manager_events.h"
#include "match/match_driver.h"
#include "ui/battle/battle_readings.h"
#include "ui/battle/control_point_info_ui.h"
#include "ui/battle/hud_commands.h"
#include "ui/battle/hud_icons.h"
#include "ui/battle/team_colour.h"
#include "units/actor.h"

void MinimapIconUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("agent", agent);
}

// The function-local static is built on first use, so markers can queue up before there is a
// minimap, and the queue belongs to no single minimap.
std::deque<engine::Ref<MinimapAgent>>& MinimapUI::agentsToAdd() {
    static std::deque<engine::Ref<MinimapAgent>> queue;
    return queue;
}

// The icon is created at once when a minimap exists, otherwise the marker waits in the queue.
void MinimapUI::AddMinimapUI(MinimapAgent* agent) {
    if (agent == nullptr) return;
    if (MinimapUI* minimap = instance()) {
        minimap->CreateIcon(agent);
    } else {
        agentsToAdd().emplace_back(agent);
    }
}

// Destroys the icon together with its entry. Without a minimap there are no icons, so nothing is
// done.
void MinimapUI::RemoveMinimapUI(MinimapAgent* agent) {
    MinimapUI* minimap = instance();
    if (minimap == nullptr) return;
    auto& set = minimap->m_agentsSet;
    for (auto it = set.begin(); it != set.end(); ++it) {
        if (it->first.get() != agent) continue;
        if (MinimapIconUI* icon = it->second.get()) engine::Object::Destroy(&icon->node());
        set.erase(it);
        // The loop has to end here, because the erase invalidated its iterator.
        return;
    }
}

MinimapIconUI* MinimapUI::IconOf(const MinimapAgent* agent) const {
    for (const auto& [a, icon] : m_agentsSet)
        if (a.get() == agent) return icon.get();
    return nullptr;
}

// A marker without an icon prefab, or a map without a picture, gets no icon and no entry in
// m_agentsSet.
void MinimapUI::CreateIcon(MinimapAgent* agent) {
    MinimapIconUI* prefab = agent->minimapIconPrefab.get();
    ui::RawImage* picture = mapTextureImage.get();
    if (prefab == nullptr || picture == nullptr) return;
    // The template is inactive while cloned, so the clone starts up only once it knows its marker.
    const bool wasActive = prefab->node().activeSelf();
    prefab->node().SetActive(false);
    engine::Node* copy = engine::Object::Instantiate(prefab->node(), &picture->node());
    prefab->node().SetActive(wasActive);
    auto* icon = copy->GetComponent<MinimapIconUI>();
    icon->agent = agent;
    // The icon is a child of the map picture, which may already be turned. Setting the world
    // rotation cancels that turn at creation.
    copy->transform().set_rotation(engine::Quaternion::identity());
    copy->SetActive(true);
    m_agentsSet.emplace_back(agent, icon);
}

// The value is stored even when there is no canvas group to apply it to.
void MinimapUI::set_alpha(float value) {
    m_alpha = value;
    if (ui::CanvasGroup* group = m_canvasGroup.get()) group->set_alpha(value);
}

void MinimapUI::Awake() {
    SingletonBehaviour<MinimapUI>::Awake();
    m_canvasGroup = GetComponent<ui::CanvasGroup>();
    GlobalGameEvent::AddEventHandler<GameManager_GameStartEvent>(
        GameEventHandler::Bind<&MinimapUI::OnGameStart>(this));
    // Records the subscription, so that OnDestroy removes a handler just when Awake added one.
    m_listening = true;
}

// Without a level or a picture the queue is left untouched.
void MinimapUI::Start() {
    const GameLevel* level = GameLevel::instance();
    ui::RawImage* picture = mapTextureImage.get();
    if (level == nullptr || picture == nullptr) return;
    picture->set_texture(dynamic_cast<ui::Texture*>(level->minimapTexture.get()));
    // The picture gets the same size that LateUpdate scales by, so icon positions and map share
    // one unit.
    if (ui::Rect* rect = picture->rect()) rect->set_sizeDelta(level->minimapSize);
    auto& queue = agentsToAdd();
    while (!queue.empty()) {
        // A queued marker may have been destroyed meanwhile; its reference is then null and is
        // discarded.
        MinimapAgent* agent = queue.front().get();
        queue.pop_front();
        if (agent != nullptr) CreateIcon(agent);
    }
}

// Turns the map against the camera's yaw, so that up on the map matches the view. A yaw of 90
// gives a z angle of -90, while x and y keep their values. Without a main camera the previous
// cameraAngle is used.
void MinimapUI::OnGameStart() {
    if (engine::Camera* camera = engine::Camera::main()) cameraAngle = camera->yaw();
    ui::RawImage* picture = mapTextureImage.get();
    if (picture == nullptr) return;
    engine::Transform& t = picture->node().transform();
    const engine::Vector3 e = t.localEulerAngles();
    t.set_localRotation(engine::Quaternion::Euler(e.x, e.y, -cameraAngle));
}

// Maps the world's x and z onto the map's x and y. With world.x 30, offset.x 10, areaSize.x 100
// and minimapSize.x 200, the icon lands at 20 / 100 * 200 = 40. Nothing is clamped, so a marker
// outside the area is placed outside the picture. Both areaSize components must be non-zero.
void MinimapUI::LateUpdate() {
    const GameLevel* level = GameLevel::instance();
    if (level == nullptr) return;
    for (const auto& [a, i] : m_agentsSet) {
        MinimapAgent* agent = a.get();
        MinimapIconUI* icon = i.get();
        if (agent == nullptr || icon == nullptr) continue;
        const engine::Vector3 world = agent->transform().position();
        const engine::Vector2 q{(world.x - level->offset.x) / level->areaSize.x * level->minimapSize.x,
                                (world.z - level->offset.y) / level->areaSize.y * level->minimapSize.y};
        if (auto* rect = icon->GetComponent<ui::Rect>()) {
            rect->set_anchoredPosition(q);
        } else {
            // Icons without a Rect are placed by local position, still relative to the picture.
            icon->transform().set_localPosition({q.x, q.y, 0.0f});
        }
    }
}

void MinimapUI::OnDestroy() {
    if (!m_listening) return;
    GlobalGameEvent::RemoveEventHandler<GameManager_GameStartEvent>(
        GameEventHandler::Bind<&MinimapUI::OnGameStart>(this));
    m_listening = false;
}

void MinimapUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("mapTextureImage", mapTextureImage);
}

// Null when the target is missing or is not a LogicUnit; control point icons read target directly
// instead.
LogicUnit* MinimapAgent::unit() const {
    return dynamic_cast<LogicUnit*>(target.get());
}

// The target has to be known before OnEnable registers the marker, because the icon looks up its
// unit through it.
void MinimapAgent::Awake() {
    target = GetComponentInParent<LogicBehaviour>(true);
}

void MinimapAgent::OnEnable() {
    MinimapUI::AddMinimapUI(this);
}

void MinimapAgent::OnDisable() {
    MinimapUI::RemoveMinimapUI(this);
}

// A marker may die while still waiting, so it leaves the static queue here. Entries that are
// already dead are swept out in the same pass.
void MinimapAgent::OnDestroy() {
    auto& queue = MinimapUI::agentsToAdd();
    std::erase_if(queue, [this](const engine::Ref<MinimapAgent>& a) { return a.get() == this || !a; });
}

void MinimapAgent::VisitFields(engine::FieldVisitor& v) {
    v.Field("minimapIconPrefab", minimapIconPrefab);
}

Actor* MinimapActorIconUI::actor() const {
    const MinimapAgent* a = agent.get();
    return a != nullptr ? dynamic_cast<Actor*>(a->unit()) : nullptr;
}

// The order of the tests matters. A dead or missing hero is hidden first; a teammate or an exposed
// hero is then shown even in stealth. An opponent who is left needs visibleToEnemy and no stealth.
float MinimapActorIconUI::TargetAlpha() const {
    const Actor* hero = actor();
    if (hero == nullptr || hero->hp() <= 0) return 0.0f;
    const hud::UnitFlags flags = hud::Readings().FlagsOf(hero);
    if (hero->team() == GameManager::playerTeam() || flags.IsInfraredExposed) return 1.0f;
    if (flags.visibleToEnemy) return flags.IsStealth ? 0.0f : 1.0f;
    return 0.0f;
}

void MinimapActorIconUI::Start() {
    m_group = GetComponent<ui::CanvasGroup>();
    // LateUpdate fades through this group, so one is added when the prefab has none.
    if (!m_group) m_group = node().AddComponent<ui::CanvasGroup>();
    m_canvas = ui::Canvas::NearestAbove(node());
    const Actor* hero = actor();
    if (hero == nullptr) return;
    if (UISetPlayerColor* colour = setPlayerColor.get()) colour->set_playerID(hero->PlayerId);
    if (ui::RawImage* image = iconImage.get()) {
        ui::Texture* face = hud::LoadHeroTexture(hero->ActorName(), "Icon", 0);
        image->set_texture(face);
        if (face == nullptr) {
            image->node().SetActive(false);
            engine::Debug::LogError(engine::Format("Face Icon Not Found: {0} - {1}", "Icon", hero->name()));
        }
    }
    if (hero->PlayerId != hud::LocalPlayerId()) {
        // Icons of other heroes move to the front of the sibling order, which leaves the local
        // player's icon behind them in that order.
        if (auto* rect = GetComponent<ui::Rect>()) rect->SetAsFirstSibling();
    }
}

void MinimapActorIconUI::LateUpdate() {
    // Following the canvas rotation keeps the face upright although the map underneath is turned.
    if (const ui::Canvas* c = m_canvas.get()) transform().set_rotation(c->transform().rotation());
    ui::CanvasGroup* group = m_group.get();
    if (group == nullptr) return;
    // A full change between 0 and 1 takes ALPHA_FADE_DURATION seconds at any frame rate, and half
    // the change takes half as long.
    const float step = engine::Time::deltaTime() / ALPHA_FADE_DURATION;
    group->set_alpha(engine::Mathf::MoveTowards(group->alpha(), TargetAlpha(), step));
}

void MinimapActorIconUI::VisitFields(engine::FieldVisitor& v) {
    MinimapIconUI::VisitFields(v);
    v.Field("iconImage", iconImage);
    v.Field("setPlayerColor", setPlayerColor);
}

LogicBehaviour* MinimapControlPointUI::controlPoint() const {
    const MinimapAgent* a = agent.get();
    return a != nullptr ? a->target.get() : nullptr;
}

// The widget stays off until OnEnable has given it its control point.
void MinimapControlPointUI::Awake() {
    if (engine::Node* widget = controlPointUI.get()) widget->SetActive(false);
}

void MinimapControlPointUI::OnEnable() {
    engine::Node* widget = controlPointUI.get();
    if (widget == nullptr) return;
    // Assigned before the widget is activated, so the widget already has its point when it starts
    // up.
    if (auto* info = widget->GetComponent<ControlPointInfoUI>()) info->ControlPoint = controlPoint();
    widget->SetActive(true);
}

void MinimapControlPointUI::Update() {
    if (ui::CanvasGroup* group = canvasGroup.get())
        group->set_alpha(hud::Readings().PointOf(controlPoint()).active ? 1.0f : 0.3f);
}

void MinimapControlPointUI::OnActivate() {
    if (engine::Node* fx = activateEffect.get()) fx->SetActive(true);
}

// The side is judged by the team in control at the moment of the call, so the readings must
// already hold the new owner.
void MinimapControlPointUI::OnTakeOver() {
    const bool friendly = hud::Readings().PointOf(controlPoint()).controlTeam == GameManager::playerTeam();
    if (engine::Node* fx = (friendly ? friendlyTakeOverEffect : hostileTakeOverEffect).get())
        fx->SetActive(true);
}

void MinimapControlPointUI::VisitFields(engine::FieldVisitor& v) {
    MinimapIconUI::VisitFields(v);
    v.Field("controlPointUI", controlPointUI);
    v.Field("canvasGroup", canvasGroup);
    v.Field("activateEffect", activateEffect);
    v.Field("friendlyTakeOverEffect", friendlyTakeOverEffect);
    v.Field("hostileTakeOverEffect", hostileTakeOverEffect);
}

// Dims the icon to 0.3 while the point is inactive. A missing agent is passed on to the readings
// as a null point.
void MinimapDPControlPointUI::Update() {
    const MinimapAgent* a = agent.get();
    if (ui::CanvasGroup* group = canvasGroup.get())
        group->set_alpha(hud::Readings().PointOf(a != nullptr ? a->target.get() : nullptr).active ? 1.0f
                                                                                                  : 0.3f);
}

void MinimapDPControlPointUI::VisitFields(engine::FieldVisitor& v) {
    MinimapIconUI::VisitFields(v);
    v.Field("canvasGroup", canvasGroup);
}
