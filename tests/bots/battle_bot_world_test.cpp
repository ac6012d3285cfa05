// The bot in a running battle: the match manager with its local frame stream and command executor,
// two heroes, the equipment manager, the physics world with the visibility manager, and a baked
// navigation mesh with a wall between the heroes. The bot reads the battle through BattleBotWorld
// and acts only through commands that the stream records and delivers.
#include "bots/battle_bot_world.h"

#include <cstring>
#include <memory>
#include <vector>

#include "bots/bot_controller.h"
#include "bots/bot_rules.h"
#include "core/global_game_event.h"
#include "core/logic_transform.h"
#include "engine/nav/nav_level.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/player_loop.h"
#include "match/local_frame_stream.h"
#include "modes/support/mode_scene.h"
#include "physics/combat/gp_sight_mask_mesh.h"
#include "physics/combat/obstacle.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "physics/gp_filter_data.h"
#include "physics/gp_world.h"
#include "units/actor_equip_manager.h"
#include "units/actor_events.h"
#include "units/equipment.h"
#include "units/sight_controller.h"
#include "units/visibility_manager.h"

namespace {

using Btn = InputCommand::ButtonType;
using Type = InputCommand::CommandType;

// A 20 × 12 m room with a 1 × 10 m wall across the middle (open 1 m on either side of its ends).
constexpr const char* kRoom = R"({
  "format": 1,
  "floors": [ {"name": "Room", "box": {"center": [0, 0, 0], "size": [20, 12]}} ],
  "obstacles": [ {"name": "Wall", "box": {"center": [0, 1.5, -1], "size": [1, 3, 10]}} ]
})";

/// A hero that keeps the commands the executor hands it.
class RecordingHero : public modestest::ModeHero {
public:
    std::vector<InputCommand> applied;
    void OnApplyCommand(const InputCommand& command) override {
        applied.push_back(command);
        ModeHero::OnApplyCommand(command);
    }
};

class BattleBotWorldTest : public modestest::ModeScene {
protected:
    void SetUp() override {
        ModeScene::SetUp();
        MakeNode("Physics")->AddComponent<GPWorld>();
        MakeBehaviour<VisibilityManager>("Visibility");
        equip = MakeBehaviour<ActorEquipManager>("Equip");
        auto* surface = MakeNode("Nav")->AddComponent<engine::NavMeshSurface>();
        ASSERT_TRUE(surface->BuildNavMesh(engine::ParseNavLevelText(kRoom, "Nav/Room")));
        MakeWall();
        MakeMatch<RecordingHero>(2);
        self = static_cast<RecordingHero*>(hero(0));
        enemy = static_cast<RecordingHero*>(hero(1));
        self->logicTransform->set_position({-5, 0, 0});
        enemy->logicTransform->set_position({5, 0, 0});

        // The bot's hero sees: a sight of 20 m on a child, as hero templates have it.
        engine::Node* eye = MakeNode("Sight", &self->node());
        eye->SetActive(false);
        auto* sight = eye->AddComponent<GPSightMaskMesh>();
        eye->AddComponent<ActorSightController>();
        eye->SetActive(true);
        LogicBehaviour::LogicWakeup(sight);
        LogicBehaviour::LogicWakeup(eye->GetComponent<ActorSightController>());

        engine::Node* ai = MakeNode("AI", &self->node());
        ai->SetActive(false);
        ai->AddComponent<engine::NavMeshAgent>();
        bot = ai->AddComponent<bots::BotController>();
        bot->engageDistance = 4.0f;
        self->AIController = bot;
        ai->SetActive(true);
        ASSERT_TRUE(Tick(2));  // loaded, started, first logic frames
    }
    /// The room's wall in the physics world: a static box that blocks rays of mask 18 and sight.
    void MakeWall() {
        engine::Node* node = MakeNode("Wall");
        node->AddComponent<LogicTransform>()->set_position({0, 0, -1});
        auto* body = node->AddComponent<GPBody>();
        body->bodyType = NativeBox2D::BodyType::STATIC_BODY;
        auto* collider = node->AddComponent<GPCollider>();
        collider->colliderType = GPColliderType::Box;
        collider->size = {1, 10};
        collider->m_categoryBits = GPFilterData::WALL | GPFilterData::OCCLUDER;
        collider->m_height = 3.0f;
        collider->m_heightCenter = 1.5f;
        auto* obstacle = node->AddComponent<Obstacle>();
        obstacle->obstacleType = ObstacleType::Wall;
        body->userData = obstacle;
        LogicBehaviour::LogicWakeup(body);
    }
    /// Rendered frames of 20 ms, one logic tick each.
    static void Frames(int count) {
        for (int i = 0; i < count; ++i) engine::PlayerLoop::RunFrame(0.02f);
    }
    /// The commands the stream recorded for `player` so far (the list a replay is saved from).
    static std::vector<InputCommand> Recorded(std::int32_t player) {
        std::vector<InputCommand> out;
        const auto* stream = MTLS::FrameStream<InputCommand>::derivedInstance();
        if (stream == nullptr) return out;
        for (const auto& c : stream->GetCommandList())
            if (c.playerId == player) out.push_back(c.data);
        return out;
    }

    ActorEquipManager* equip = nullptr;
    RecordingHero* self = nullptr;
    RecordingHero* enemy = nullptr;
    bots::BotController* bot = nullptr;
};

TEST_F(BattleBotWorldTest, ReadsItsActorTheEnemiesAndTheOffer) {
    bots::BotWorld& world = bot->world();
    const auto me = world.Self();
    ASSERT_TRUE(me.has_value());
    EXPECT_EQ(me->id, self->id);
    EXPECT_EQ(me->team, LogicUnitTeam::Team1);
    EXPECT_EQ(me->position, (engine::Vector3{-5, 0, 0}));
    EXPECT_EQ(world.PlayerId(), 0);

    std::vector<std::uint16_t> seen;
    world.ForEachActor([&seen](const bots::BotUnitView& unit) { seen.push_back(unit.id); });
    EXPECT_EQ(seen.size(), 2u);
    const auto other = world.Unit(enemy->id);
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(other->team, LogicUnitTeam::Team2);
    EXPECT_EQ(other->position, (engine::Vector3{5, 0, 0}));
    EXPECT_FALSE(world.Unit(0).has_value());
    EXPECT_FALSE(world.Shootable(enemy->id));  // the wall is on the line
    EXPECT_FALSE(world.Shootable(0));
    enemy->logicTransform->set_position({-2, 0, 0});
    EXPECT_TRUE(world.Shootable(enemy->id));

    EXPECT_EQ(world.HeroId(0), GameManager::GetPlayerInfo(0)->playerData.actorId);
    EXPECT_FALSE(world.HeroId(7).has_value());
    equip->actorEquipIndexByID.assign(2, {});
    equip->actorEquipIndexByID[0] = {{4, 1}};
    EXPECT_EQ(world.OfferIndex(0, 4), 1);
    EXPECT_FALSE(world.OfferIndex(0, 5).has_value());
    EXPECT_FALSE(world.OfferIndex(-1, 4).has_value());
    EXPECT_FALSE(world.OfferIndex(9, 4).has_value());
    auto blade = std::make_unique<CommonActorEquipSO>();
    blade->equipId = 4;
    blade->cost = 350;
    equip->actorEquipDatas.resize(2);
    equip->actorEquipDatas[0].equipments = {nullptr, blade.get()};
    EXPECT_EQ(world.OfferCost(0, 1), 350);
    EXPECT_EQ(world.OfferCost(0, 0), 0);  // an empty entry
    EXPECT_EQ(world.OfferCost(0, 3), 0);  // no such entry
    EXPECT_EQ(world.OfferCost(1, 1), 0);  // another player's offer is empty
    EXPECT_EQ(world.OfferCost(-1, 1), 0);
}

// The routines read single values every frame; each must be what the full view holds.
TEST_F(BattleBotWorldTest, SingleValuesAreThoseOfTheFullViews) {
    bots::BotWorld& world = bot->world();
    enemy->logicTransform->set_position({-2.3f, 0.7f, 1.1f});
    self->logicTransform->set_position({4.9f, 0.25f, -3.7f});
    const auto me = world.Self();
    ASSERT_TRUE(me.has_value());
    EXPECT_EQ(world.SelfPosition(), me->position);
    EXPECT_EQ(world.SelfTeam(), me->team);
    for (const std::uint16_t id : {self->id, enemy->id}) {
        const auto unit = world.Unit(id);
        ASSERT_TRUE(unit.has_value());
        EXPECT_EQ(world.UnitPosition(id), unit->position);
    }
    EXPECT_FALSE(world.UnitPosition(0).has_value());
    EXPECT_FALSE(world.UnitPosition(999).has_value());

    std::vector<bots::BotUnitView> visited;
    world.ForEachActor([&visited](const bots::BotUnitView& unit) { visited.push_back(unit); });
    std::vector<bots::BotUnitView> collected{bots::BotUnitView{}};  // cleared first
    world.CollectActors(collected);
    ASSERT_EQ(collected.size(), visited.size());
    for (std::size_t i = 0; i < visited.size(); ++i) {
        EXPECT_EQ(collected[i].id, visited[i].id);
        EXPECT_EQ(collected[i].team, visited[i].team);
        EXPECT_EQ(collected[i].position, visited[i].position);
        EXPECT_EQ(collected[i].hp, visited[i].hp);
        EXPECT_EQ(collected[i].visibleToEnemy, visited[i].visibleToEnemy);
    }
}

// The decision step hands its view of the actor, read before it places the agent, to the engage
// choice: a placement must leave that view as it was, wherever it puts the agent's node.
TEST_F(BattleBotWorldTest, PlacingTheAgentLeavesTheActorsViewAsItWas) {
    bots::BotWorld& world = bot->world();
    self->logicTransform->set_position({-4.6f, 0.1f, 0.35f});
    const engine::Vector3 places[] = {{-4.6f, 0.1f, 0.35f}, {-4.6f, 0.1f, 0.35f},
                                      {-5, 0, 0},           {0, 0, -1},  // in the wall
                                      {40, 0, 40},          {3, 2.5f, 0}};
    for (const engine::Vector3& at : places) {
        const auto before = world.Self();
        ASSERT_TRUE(before.has_value());
        world.PlaceAgent(at);
        const auto after = world.Self();
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(std::memcmp(&before->position, &after->position, sizeof(engine::Vector3)), 0);
        EXPECT_EQ(after->id, before->id);
        EXPECT_EQ(after->team, before->team);
        EXPECT_EQ(after->hp, before->hp);
        EXPECT_EQ(after->visibleToEnemy, before->visibleToEnemy);
        EXPECT_EQ(after->infraredExposed, before->infraredExposed);
        EXPECT_EQ(after->stealth, before->stealth);
        EXPECT_EQ(after->completeStealth, before->completeStealth);
    }
}

// The engage choice reads only the candidates: they must be the full list's actors that the
// choice can take, in its order, and the choice over them the choice over the full list.
TEST_F(BattleBotWorldTest, EngageCandidatesAreTheFullListsActorsTheChoiceCanTake) {
    bots::BotWorld& world = bot->world();
    enemy->logicTransform->set_position({-2.5f, 0.0f, 1.5f});
    struct Case {
        std::int32_t selfHp, enemyHp;
        bool selfVisible, enemyVisible;
    };
    const Case cases[] = {{100, 100, true, true}, {100, 0, true, true},     {100, 100, true, false},
                          {0, 100, false, true},  {100, 100, false, false}, {0, 0, true, true},
                          {30, 70, true, true}};
    const LogicUnitTeam teams[] = {LogicUnitTeam::Team1, LogicUnitTeam::Team2, LogicUnitTeam::Neutral};
    std::vector<bots::BotUnitView> all, candidates{bots::BotUnitView{}};  // cleared first
    for (const Case& c : cases) {
        self->set_hp(c.selfHp);
        enemy->set_hp(c.enemyHp);
        self->visibleToEnemy = c.selfVisible;
        enemy->visibleToEnemy = c.enemyVisible;
        world.CollectActors(all);
        ASSERT_EQ(all.size(), 2u);
        for (const LogicUnitTeam team : teams) {
            SCOPED_TRACE(testing::Message()
                         << "hp " << c.selfHp << "/" << c.enemyHp << " visible " << c.selfVisible << "/"
                         << c.enemyVisible << " team " << static_cast<int>(team));
            world.CollectEngageCandidates(team, candidates);
            std::vector<std::uint16_t> expected, got;
            for (const auto& unit : all)
                if (unit.team != team && unit.hp != 0 && unit.visibleToEnemy) expected.push_back(unit.id);
            for (const auto& unit : candidates) got.push_back(unit.id);
            EXPECT_EQ(got, expected);
            for (const auto& unit : candidates) {
                const auto full = world.Unit(unit.id);
                ASSERT_TRUE(full.has_value());
                EXPECT_EQ(unit.position, full->position);
                EXPECT_EQ(unit.hp, full->hp);
                EXPECT_EQ(unit.stealth, full->stealth);
            }
            bots::BotUnitView asker;
            asker.team = team;
            asker.position = {-4.0f, 0.0f, 0.5f};
            const auto fromAll = bots::PickEngageTarget(asker, all, 8.0f);
            const auto fromCandidates = bots::PickEngageTarget(asker, candidates, 8.0f);
            ASSERT_EQ(fromAll.has_value(), fromCandidates.has_value());
            if (fromAll) {
                EXPECT_EQ(fromAll->id, fromCandidates->id);
            }
        }
    }
}

TEST_F(BattleBotWorldTest, PathGoesAroundTheWallAndTheMoveCommandsReachTheStreamAndTheHero) {
    std::vector<engine::Vector3> corners;
    bot->world().PlaceAgent({-5, 0, 0});
    ASSERT_TRUE(bot->world().CalculatePath({5, 0, 0}, corners));
    ASSERT_GE(corners.size(), 3u);                                  // start, around an end of the wall, goal
    EXPECT_FALSE(bot->world().CalculatePath({40, 0, 0}, corners));  // far off the mesh

    GameManager::HomeOpen();
    GameManager::ActivatePlayerAI(0);
    bot->targetPosition = {5, 0, 3};
    bot->hasTargetPosition = true;
    Frames(12);
    EXPECT_EQ(bot->aiState, bots::AIState::Move);
    const auto recorded = Recorded(0);
    ASSERT_FALSE(recorded.empty());
    const InputCommand& first = recorded.front();
    EXPECT_EQ(first.btn, Btn::Move);
    EXPECT_EQ(first.cmd, Type::Drag);
    // Toward the first corner past the start: it goes around the wall (which spans z -6 .. 4),
    // not straight at the goal.
    EXPECT_GT(first.pos().y, 0.3f);
    // Every recorded command was executed on the bot's hero, in the same order; none on the enemy.
    ASSERT_GE(self->applied.size(), recorded.size() - 1);
    for (std::size_t i = 0; i < self->applied.size(); ++i) EXPECT_EQ(self->applied[i], recorded[i]) << i;
    EXPECT_TRUE(enemy->applied.empty());
}

TEST_F(BattleBotWorldTest, TheAgentIsSearchedAgainWhenItIsGoneAndANewOneIsUsed) {
    bots::BotWorld& world = bot->world();
    std::vector<engine::Vector3> corners;
    auto* first = bot->node().GetComponent<engine::NavMeshAgent>();
    ASSERT_NE(first, nullptr);
    world.PlaceAgent({-5, 0, 1});
    EXPECT_NEAR(first->nextPosition().z, 1.0f, 0.01f);
    // Gone: the path starts where the bot was placed, from the mesh itself.
    engine::Object::DestroyImmediate(first);
    world.PlaceAgent({-5, 0, 2});
    ASSERT_TRUE(world.CalculatePath({5, 0, 0}, corners));
    EXPECT_NEAR(corners.front().z, 2.0f, 0.01f);
    // A new agent on the controller's node is the one placed.
    auto* second = bot->node().AddComponent<engine::NavMeshAgent>();
    second->updatePosition = false;
    world.PlaceAgent({-5, 0, 3});
    EXPECT_NEAR(second->nextPosition().z, 3.0f, 0.01f);
}

TEST_F(BattleBotWorldTest, HomeOpenAndBirthReachTheController) {
    EXPECT_FALSE(bot->homeOpening);
    GameManager::HomeOpen();
    EXPECT_TRUE(bot->homeOpening);

    GameManager::ActivatePlayerAI(0);
    enemy->logicTransform->set_position({-3, 0, 0});  // in sight and within the engage distance
    Frames(15);
    ASSERT_EQ(bot->aiState, bots::AIState::Combat);
    ASSERT_EQ(bot->targetUnit, enemy->id);

    // A birth makes the next decision step drop the target and rest for two frames.
    self->dispatcher().SendMessage<Actor_Born>();
    bool rested = false;
    for (int i = 0; i < 10 && !rested; ++i) {
        Frames(1);
        rested = bot->aiState == bots::AIState::Idle && bot->targetUnit == 0;
    }
    EXPECT_TRUE(rested);
    Frames(15);
    EXPECT_EQ(bot->aiState, bots::AIState::Combat);
}

TEST_F(BattleBotWorldTest, DestroyedControllerNoLongerHearsTheBattle) {
    engine::Object::Destroy(&bot->node());
    Frames(1);
    self->dispatcher().SendMessage<Actor_Born>();
    GameManager::HomeOpen();
    Frames(2);
    // Under the sanitizer build a handler left behind would be a use after free here.
    EXPECT_TRUE(Recorded(0).empty());
    EXPECT_EQ(bots::BotController::aiControllers().size(), 0u);
}

}  // namespace
