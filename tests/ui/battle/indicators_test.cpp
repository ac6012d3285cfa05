/*
 * Checks the parts of the battle HUD that turn world positions into screen or map positions: the
 * projectile arc, the edge-of-screen limiters and the minimap. The fixtures build small scenes by
 * hand and move them on with Frame, so fades depend on the frame lengths a test picks. Limiter
 * tests place a target, run a frame and read back the clamped point or the alpha. Minimap tests
 * work through a static queue, where markers wait until a minimap exists, and through IconOf,
 * which gives the clone made for a marker. What a team can see is not simulated but written into
 * readings() per unit.
 */
#include "ui/battle/indicators.h"

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect.h"
#include "match/game_level.h"
#include "match/game_manager.h"
#include "ui/battle/battle_ui.h"
#include "ui/battle/minimap.h"
#include "ui/battle/screen_limiters.h"
#include "ui/battle/support/hud_fixture.h"
#include "units/actor.h"

namespace {

using engine::Node;
using engine::Vector3;

TEST(ProjectileArc, EndsOnTheTargetAndIsStraightWithoutGravity) {
    const Vector3 s{1, 2, 3}, p{11, 2, -7};
    // The arguments are start, end, flight time, vertical acceleration and number of points. With
    // no acceleration the height stays at 2, the y of both ends.
    const auto straight = hud::ProjectileArc(s, p, 2.0f, 0.0f, 5);
    ASSERT_EQ(straight.size(), 5u);
    // Five points make four equal steps, so f runs 0, 0.25, 0.5, 0.75, 1 and both ends are
    // included. At i = 2 the point is (6, 2, -2).
    for (std::size_t i = 0; i < 5; ++i) {
        const float f = static_cast<float>(i) / 4.0f;
        EXPECT_NEAR(straight[i].x, 1 + 10 * f, 1e-4f);
        EXPECT_NEAR(straight[i].y, 2, 1e-4f);
        EXPECT_NEAR(straight[i].z, 3 - 10 * f, 1e-4f);
    }
    // Gravity must not shift the landing point: the starting velocity makes up for it, so the last
    // point is still p after the full 2 s.
    const auto thrown = hud::ProjectileArc(s, p, 2.0f, -10.0f, 5);
    EXPECT_NEAR(thrown.back().x, p.x, 1e-4f);
    EXPECT_NEAR(thrown.back().y, p.y, 1e-4f);
    EXPECT_NEAR(thrown.back().z, p.z, 1e-4f);
    // Apex at half time: v.y = 0 - 0.5 * 2 * (-10) = 10; y(1) = 2 + 10 - 5 = 7.
    EXPECT_NEAR(thrown[2].y, 7.0f, 1e-4f);
    // A single point leaves no interval to divide the flight into. The arc is then the target, not
    // the start.
    EXPECT_EQ(hud::ProjectileArc(s, p, 2.0f, -10.0f, 1), std::vector<Vector3>{p});
}

// Sets a view in which screen offsets and ground offsets convert into each other directly. A test
// that needs another view has to replace this camera first.
class LimiterTest : public hudtest::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        MakeHudCanvas();
        // Looking straight down from 10 above the origin: ground (x, z) maps around the screen centre.
        MakeMainCamera({0, 10, 0}, {90, 0, 0});
        // The limit circle is centred here, in the middle of the 1280 x 720 screen, and the
        // clamped points expected below are measured from it.
        battleUI->followScreenPos = {640, 360};
    }
};

TEST_F(LimiterTest, EdgeIndicatorFadesInOnlyBeyondTheCircle) {
    Node* target = MakeNode("Target");
    Node* marker = MakeNode("Marker");
    auto* group = marker->AddComponent<ui::CanvasGroup>();
    // Starting transparent makes both checks meaningful: 0 after the first frame means nothing
    // faded in, 1 after the second means a full fade.
    group->set_alpha(0.0f);
    auto* limiter = marker->AddComponent<InFieldUILimiter>();
    limiter->target = target;
    limiter->group = group;
    // The radius is a share of the screen height: 0.25 * 720 = 180.
    limiter->limitRadiusScale = 0.25f;  // 180 px
    limiter->fadeAlphaDuration = 0.1f;

    target->transform().set_position({0, 0, 0});
    Frame(0.1f);
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f) << "inside the circle";

    const engine::Camera* camera = engine::Camera::main();
    // Depth 10 is the camera's height, so the unprojected point lies on the ground. It is 500 px
    // right of the centre, well outside the 180 px circle.
    const Vector3 far = camera->ScreenToWorldPoint({640 + 500, 360, 10});
    target->transform().set_position({far.x, 0, far.z});
    Frame(0.1f);
    EXPECT_NEAR(group->alpha(), 1.0f, 1e-4f) << "a step of the whole fade time reaches the target";
    // The 500 px offset is cut to 180 px along the same direction, so y stays at 360.
    EXPECT_NEAR(limiter->finalScreenPosition().x, 640 + 180, 0.05f);
    EXPECT_NEAR(limiter->finalScreenPosition().y, 360, 0.05f);
    const Vector3 ground = camera->ScreenToWorldPoint({640 + 180, 360, 10});
    EXPECT_NEAR(marker->transform().position().x, ground.x, 1e-3f)
        << "stands on the ground under the clamped point";
}

TEST_F(LimiterTest, ATargetBehindTheCameraIsMirroredBeforeClamping) {
    // The fixture's downward camera has to be gone at once, so that Camera::main() below means the
    // new one and not this one.
    engine::Object::DestroyImmediate(&engine::Camera::main()->node());
    MakeMainCamera({0, 0, 0}, {0, 0, 0});  // looking along +z
    Node* target = MakeNode("Target");
    target->transform().set_position({3, 0, -10});  // behind, to the right
    auto* limiter = MakeNode("Marker")->AddComponent<InFieldUILimiter>();
    limiter->target = target;
    Frame(0.1f);
    // A point behind the camera projects with negative depth. The limiter is expected to hold x
    // and z with the sign flipped; y is not checked here.
    const engine::Vector3 raw = engine::Camera::main()->WorldToScreenPoint({3, 0, -10});
    ASSERT_LT(raw.z, 0.0f);
    EXPECT_FLOAT_EQ(limiter->targetScreenPosition().x, -raw.x);
    EXPECT_FLOAT_EQ(limiter->targetScreenPosition().z, -raw.z);
}

TEST_F(LimiterTest, EnemyHeroIndicatorAlpha) {
    StartDriver();
    GameManager::set_playerTeam(LogicUnitTeam::Team1);
    Actor* hero = MakeUnit<Actor>("Enemy");
    hero->set_team(LogicUnitTeam::Team2);
    hero->m_hp = 100;
    // The indicator is not handed its hero; the marker only hangs below the hero's node.
    Node* markerNode = MakeChild(&hero->node(), "Edge", {}, {1, 1});
    auto* indicator = markerNode->AddComponent<ActorDirectionIndicator>();
    struct Case {
        const char* name;
        LogicUnitTeam team;
        std::int32_t hp;
        bool visible;
        engine::Vector2 screen;
        float alpha;
    };
    const std::vector<Case> cases = {
        {"enemy off screen", LogicUnitTeam::Team2, 100, true, {-5, 300}, 0.7f},
        {"enemy on the screen's edge", LogicUnitTeam::Team2, 100, true, {1280, 720}, 0.0f},
        {"ally", LogicUnitTeam::Team1, 100, true, {-5, 300}, 0.0f},
        {"dead", LogicUnitTeam::Team2, 0, true, {-5, 300}, 0.0f},
        {"invisible", LogicUnitTeam::Team2, 100, false, {-5, 300}, 0.0f},
    };
    // Each case writes team, health and flags anew, so no case depends on what the one before left
    // behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hero->set_team(c.team);
        hero->m_hp = c.hp;
        hud::UnitFlags flags;
        flags.uiVisible = c.visible;
        readings().units[hero] = flags;
        // The first argument is the alpha for a shown indicator. It comes back unchanged for a
        // living, visible enemy off screen, and as 0 otherwise; a point exactly at (1280, 720)
        // still counts as on screen.
        EXPECT_FLOAT_EQ(indicator->GetAlpha(0.7f, c.screen, {}), c.alpha);
    }
}

TEST_F(LimiterTest, PointLimiterWithBothScalesZeroNeverShowsItsArrow) {
    Node* target = MakeNode("Target");
    // Far off screen, so the hidden arrow in the first half is due to the zero scales and not to
    // the target being in view.
    target->transform().set_position({1000, 0, 1000});
    auto* limiter = MakeNode("Limiter")->AddComponent<UIPointLimiter>();
    limiter->target = target;
    limiter->direction = MakeChild(nullptr, "Arrow", {}, {4, 4})->GetComponent<ui::Rect>();
    Frame(0.1f);
    EXPECT_FALSE(limiter->direction->node().activeSelf());
    // The scale is read again while running: the next frame shows the arrow without a new limiter.
    limiter->limitBorderScale = 0.1f;
    Frame(0.1f);
    EXPECT_TRUE(limiter->direction->node().activeSelf()) << "far off screen with a border";
}

class MinimapTest : public hudtest::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        canvas = MakeHudCanvas();
        level = MakeNode("Level")->AddComponent<GameLevel>();
        level->minimapSize = {200, 200};
        iconTemplate = MakeChild(nullptr, "IconTemplate", {}, {8, 8}, [](Node& n) {
                           n.AddComponent<MinimapIconUI>();
                       })->GetComponent<MinimapIconUI>();
    }
    // Adds a minimap under the canvas. Tests choose when to call it, because markers made before
    // and after it take different paths to their icon.
    MinimapUI* Minimap() {
        MinimapUI* minimap = nullptr;
        MakeChild(canvas, "Minimap", {}, {200, 200}, [&](Node& n) {
            minimap = n.AddComponent<MinimapUI>();
            minimap->mapTextureImage = MakeChild(&n, "Picture", {}, {10, 10}, [](Node& p) {
                                           p.AddComponent<ui::RawImage>();
                                       })->GetComponent<ui::RawImage>();
        });
        return minimap;
    }
    // Makes a marker, in the given scene or, with null, through MakeNode. The node is inactive
    // while the component is added and its prefab set, so the marker already has its prefab when
    // activation announces it.
    MinimapAgent* Agent(const std::string& name, Vector3 at, engine::Scene* in = nullptr) {
        Node* unit = in != nullptr ? engine::Node::CreateIn(*in, name) : MakeNode(name);
        unit->transform().set_position(at);
        unit->SetActive(false);
        auto* agent = unit->AddComponent<MinimapAgent>();
        agent->minimapIconPrefab = iconTemplate;
        unit->SetActive(true);
        return agent;
    }
    Node* canvas = nullptr;
    GameLevel* level = nullptr;
    MinimapIconUI* iconTemplate = nullptr;
};

TEST_F(MinimapTest, WorldPositionsMapOntoThePicture) {
    MinimapUI* minimap = Minimap();
    MinimapAgent* centre = Agent("Centre", {0, 7, 0});
    // World x and z become the picture's x and y at a factor of 2: x 50 gives 100 and z -25 gives
    // -50. The heights 7 and 3 have no effect.
    MinimapAgent* corner = Agent("Corner", {50, 3, -25});
    Frame(0.1f);
    ASSERT_NE(minimap->IconOf(centre), nullptr);
    ASSERT_NE(minimap->IconOf(corner), nullptr);
    auto local = [&](MinimapAgent* a) {
        return minimap->IconOf(a)->GetComponent<ui::Rect>()->anchoredPosition();
    };
    EXPECT_NEAR(local(centre).x, 0, 1e-4f);
    EXPECT_NEAR(local(centre).y, 0, 1e-4f);
    EXPECT_NEAR(local(corner).x, 100, 1e-4f);
    EXPECT_NEAR(local(corner).y, -50, 1e-4f);
    EXPECT_EQ(minimap->IconOf(corner)->agent.get(), corner) << "the clone knows its marker";
}

TEST_F(MinimapTest, MarkersBeforeTheMinimapWaitAndDisabledMarkersLoseTheirIcon) {
    MinimapAgent* early = Agent("Early", {});
    // With no minimap yet, the marker is held in the static queue.
    EXPECT_EQ(MinimapUI::agentsToAdd().size(), 1u);
    MinimapUI* minimap = Minimap();
    Frame(0.1f);
    EXPECT_NE(minimap->IconOf(early), nullptr) << "created at start-up";
    EXPECT_TRUE(MinimapUI::agentsToAdd().empty());
    // From here on no frame runs, so adding and removing icons has to happen inside SetActive
    // itself and not in a later update.
    MinimapAgent* late = Agent("Late", {});
    EXPECT_NE(minimap->IconOf(late), nullptr) << "created at once";
    late->node().SetActive(false);
    EXPECT_EQ(minimap->IconOf(late), nullptr);
    late->node().SetActive(true);
    EXPECT_NE(minimap->IconOf(late), nullptr) << "a new icon";
}

TEST_F(MinimapTest, QueuedMarkersLeaveWithTheirScene) {
    engine::Scene& other = engine::SceneManager::CreateScene("Other");
    Agent("Kept", {});
    Agent("Gone", {}, &other);
    ASSERT_EQ(MinimapUI::agentsToAdd().size(), 2u);
    // Unloading destroys the marker in that scene. It must also leave the static queue, which
    // outlives the scene, or the next minimap would pick up a dead pointer.
    engine::SceneManager::UnloadScene(other);
    ASSERT_EQ(MinimapUI::agentsToAdd().size(), 1u) << "no dangling marker waits for a minimap";
    // Starting a minimap drains the queue, which shows that the remaining entry can still be used.
    MinimapUI* minimap = Minimap();
    Frame(0.1f);
    EXPECT_TRUE(MinimapUI::agentsToAdd().empty());
    (void)minimap;
}

TEST_F(MinimapTest, HeroIconFadesByWhatTheLocalTeamSees) {
    StartDriver();
    GameManager::set_playerTeam(LogicUnitTeam::Team1);
    auto* heroTemplate = MakeChild(nullptr, "HeroIcon", {}, {8, 8}, [](Node& n) {
                             n.AddComponent<MinimapActorIconUI>();
                         })->GetComponent<MinimapActorIconUI>();
    MinimapUI* minimap = Minimap();
    Actor* enemy = MakeUnit<Actor>("Enemy");
    enemy->set_team(LogicUnitTeam::Team2);
    enemy->m_hp = 10;
    Node* markerNode = engine::Node::Create("Marker", &enemy->node());
    markerNode->SetActive(false);
    auto* agent = markerNode->AddComponent<MinimapAgent>();
    agent->minimapIconPrefab = heroTemplate;
    markerNode->SetActive(true);
    Frame(0.0625f);
    // IconOf gives the base type. The cast checks that the clone kept the hero icon's own class,
    // which TargetAlpha needs.
    auto* icon = dynamic_cast<MinimapActorIconUI*>(minimap->IconOf(agent));
    ASSERT_NE(icon, nullptr);
    struct Case {
        const char* name;
        std::int32_t hp;
        bool visibleToEnemy, stealth, infrared;
        float target;
    };
    // Stealth hides a unit that would otherwise be seen, and infrared exposure cancels that. Zero
    // health comes before both: the dead case is exposed and still gets 0.
    const std::vector<Case> cases = {
        {"seen", 10, true, false, false, 1.0f},
        {"stealthed", 10, true, true, false, 0.0f},
        {"stealthed but infrared-exposed", 10, true, true, true, 1.0f},
        {"not seen", 10, false, false, false, 0.0f},
        {"dead", 0, true, false, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enemy->m_hp = c.hp;
        hud::UnitFlags flags;
        flags.visibleToEnemy = c.visibleToEnemy;
        flags.IsStealth = c.stealth;
        flags.IsInfraredExposed = c.infrared;
        readings().units[enemy] = flags;
        EXPECT_FLOAT_EQ(icon->TargetAlpha(), c.target);
    }
    // Default flags with health above zero count as seen, so the target is 1 and the fade below
    // goes upwards.
    readings().units[enemy] = {};
    enemy->m_hp = 10;
    auto* group = icon->GetComponent<ui::CanvasGroup>();
    group->set_alpha(0.0f);
    // 4 per second * 0.125 s = 0.5 for each frame.
    Frame(0.125f);
    EXPECT_NEAR(group->alpha(), 0.5f, 1e-4f) << "4 per second";
    Frame(0.125f);
    EXPECT_NEAR(group->alpha(), 1.0f, 1e-4f) << "full after 0.25 s";
}

}  // namespace
