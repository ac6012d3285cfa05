/*
 * Checks the manager's part in a match from player setup to leaving: teams, hero preloading,
 * focus, bot switches, the finish and the final cleanup. Client data comes first and gives each
 * player an id, name and team; loading then looks up hero records, preloads copies and fills the
 * team lists; registered actors are finally tied to their players. Most calls are static and go
 * through the current manager, so one test destroys it to check their neutral answers. Results
 * that leave the manager are observed through events, hooks and the log.
 */
#include "match/game_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "core/global_game_event.h"
#include "engine/resources.h"
#include "match/battle_hooks.h"
#include "match/game_manager_events.h"
#include "match/net_util.h"
#include "match/support/match_fixture.h"
#include "units/actor.h"
#include "units/actor_ai_controller.h"
#include "variables/game_vt.h"

namespace {

using namespace matchtest;

class GameManagerTest : public BattleScene {
protected:
    void SetUp() override {
        BattleScene::SetUp();
        manager = MakeManager();
    }
    TestGameManager* manager = nullptr;
};

// Teams follow player order: the first half is Team1, one player alone too.
TEST_F(GameManagerTest, ClientDataSplitsTheTeamsByPlayerOrder) {
    using T = LogicUnitTeam;
    struct Case {
        int players;
        std::vector<T> teams;
    };
    // Half of three rounds down to one, so players 1 and 2 form Team2. Half of one would round
    // down to nobody, so the lone player needs the exception that puts it in Team1.
    const Case cases[] = {
        {1, {T::Team1}}, {3, {T::Team1, T::Team2, T::Team2}}, {4, {T::Team1, T::Team1, T::Team2, T::Team2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players);
        std::vector<ClientData> clients = Clients(c.players);
        PlayerData data;
        data.team = 2;  // what the room says is not used
        for (auto& client : clients) client.clientData = NetUtil::ToBytes(data);
        GameManager::SetClientData(clients);
        ASSERT_EQ(GameManager::playerCount(), c.players);
        for (int i = 0; i < c.players; ++i) {
            const PlayerInfo* p = GameManager::GetPlayerInfo(i);
            EXPECT_EQ(p->id, i);
            EXPECT_EQ(p->playerName, "Player" + std::to_string(i));
            EXPECT_EQ(p->team, c.teams[static_cast<std::size_t>(i)]);
        }
        EXPECT_EQ(GameManager::playerTeam(), T::Team1) << "the local player 0 takes its team";
    }
}

TEST_F(GameManagerTest, LocalPlayersTeamIsSetAndAnnounced) {
    int announced = 0;
    GameManager::onPlayerTeamChange.Add(Delegate<void()>::From(this, [&announced] { ++announced; }));
    MTLS::GameManager::set_playerId(3);
    GameManager::SetClientData(Clients(4));
    // Player 3 of four is in the second half.
    EXPECT_EQ(GameManager::playerTeam(), LogicUnitTeam::Team2);
    EXPECT_EQ(announced, 1);
    MTLS::GameManager::set_playerId(9);  // not a player: the team stays
    // The second call matches no local player, so nothing is announced and the count stays at one.
    GameManager::SetClientData(Clients(4));
    EXPECT_EQ(announced, 1);
}

TEST_F(GameManagerTest, UndecodableClientDataKeepsTheZeroSetup) {
    std::vector<ClientData> clients = Clients(2);
    // Ten bytes of 0xFF do not decode. The failure must stay with player 0: the next player's data
    // is still read.
    clients[0].clientData = std::vector<std::uint8_t>(10, 0xFF);
    PlayerData good;
    good.actorId = 5;
    clients[1].clientData = NetUtil::ToBytes(good);
    GameManager::SetClientData(clients);
    EXPECT_EQ(GameManager::GetPlayerInfo(0)->playerData, PlayerData{});
    EXPECT_EQ(GameManager::GetPlayerInfo(1)->playerData.actorId, 5);
    const auto errors = log.Errors();
    ASSERT_FALSE(errors.empty());
    // Two entries are expected: the decoder's exception first, then the manager's own error as the
    // last one.
    EXPECT_EQ(errors.back(), "Read Client Data Error");
    EXPECT_EQ(log.Count(engine::LogType::Exception), 1u) << "the decoder's failure is logged first";
}

TEST_F(GameManagerTest, PlayerQueriesAnswerNoneOutsideTheirRanges) {
    GameManager::SetClientData(Clients(3));
    EXPECT_EQ(GameManager::GetPlayerInfo(-1), nullptr);
    // Three players have the ids 0 to 2, so 3 is the first id past the end.
    EXPECT_EQ(GameManager::GetPlayerInfo(3), nullptr);
    EXPECT_EQ(GameManager::GetPlayerPrefab(0), nullptr) << "nothing is preloaded before loading";
    EXPECT_EQ(GameManager::GetPlayerActor(0), nullptr);
}

TEST_F(GameManagerTest, QueriesAreNeutralWithoutAManager) {
    engine::Object::DestroyImmediate(&manager->node());
    EXPECT_EQ(GameManager::gm(), nullptr);
    EXPECT_EQ(GameManager::playerCount(), 0);
    EXPECT_EQ(GameManager::playerTeam(), LogicUnitTeam::Neutral);
    EXPECT_EQ(GameManager::finishData(), nullptr);
    EXPECT_FALSE(GameManager::disableControl());
    // With no manager there is nowhere to keep the flag, so the set is dropped and the next read
    // is still false.
    GameManager::set_disableControl(true);
    EXPECT_FALSE(GameManager::disableControl());
    EXPECT_EQ(GameManager::GetPlayerId(LogicUnitTeam::Team1, 0), -1);
    EXPECT_EQ(GameManager::GetActor(0), nullptr);
    EXPECT_TRUE(MTLS::GameManager::GetReportData().empty());
}

// Writes a small asset tree to a temporary directory: records for heroes 2, 4 and 5, but a prefab
// for hero 2 only. This lets one load show a complete hero, a missing template and a refused
// record.
class PlayerLoadTest : public GameManagerTest {
protected:
    void SetUp() override {
        GameManagerTest::SetUp();
        Write("ActorInfo/Avril.asset.json",
              R"({"$type": "ActorInfoSO", "actorId": 2, "actorName": "Avril"})");
        Write("ActorInfo/Ghost.asset.json",
              R"({"$type": "ActorInfoSO", "actorId": 4, "actorName": "Ghost"})");
        // Carries the same name as hero 2, whose prefab exists, so only the hide flag can keep
        // hero 5 from loading.
        Write("ActorInfo/Hidden.asset.json",
              R"({"$type": "ActorInfoSO", "actorId": 5, "actorName": "Avril", "hide": true})");
        Write("Prefabs/Actor/Avril/Logic/Avril_Logic.prefab.json", R"({ "format": 1, "nodes": [
            { "name": "Avril_Logic",
              "components": [ { "$type": "Actor", "m_maxHp": 300, "actorInfo": {"$asset": "ActorInfo/Avril"} } ] } ] })");
        engine::Resources::SetRoot(assets.path());
    }
    void TearDown() override {
        // Loaded assets are dropped before the root is reset, so none of them stays cached for a
        // later test with another directory.
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot({});
        GameManagerTest::TearDown();
    }
    // Creates the parent folders first, since opening a file for writing does not create them.
    void Write(const std::string& path, const std::string& text) {
        const auto file = assets.path() / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // The position in the list is the player id. Each choice is encoded to bytes, so it takes the
    // same path as the data sent by a client, and loading starts only after the players are set
    // up.
    void LoadWithHeroes(const std::vector<std::int32_t>& heroes) {
        std::vector<ClientData> clients = Clients(static_cast<int>(heroes.size()));
        for (std::size_t i = 0; i < heroes.size(); ++i) {
            PlayerData data;
            data.actorId = heroes[i];
            data.actorSkinIndex = 1;
            clients[i].clientData = NetUtil::ToBytes(data);
        }
        GameManager::SetClientData(clients);
        MTLS::GameManager::LoadGame();
    }
    testsupport::TempDir assets;
};

TEST_F(PlayerLoadTest, PreloadsOneInactiveHeroCopyPerPlayerAndFillsTheTeams) {
    bool loaded = false;
    MTLS::GameManager::onGameLoaded.Add(Delegate<void()>::From(this, [&loaded] { loaded = true; }));
    // Hero 2 is found; 4 has a record but no template; 9 and the hidden 5 are unknown.
    LoadWithHeroes({2, 4, 9, 5});
    Actor* copy = GameManager::GetPlayerPrefab(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->node().activeSelf());
    // The skin comes from the player's data and the maximum hp from the prefab, so the copy
    // combines both sources.
    EXPECT_EQ(copy->skinIndex, 1);
    EXPECT_EQ(copy->m_maxHp, 300);
    EXPECT_EQ(GameManager::GetPlayerInfo(0)->actorName, "Avril");
    EXPECT_EQ(GameManager::GetPlayerPrefab(1), nullptr);
    // A missing prefab is logged as a plain message, while an unknown or hidden hero is an error.
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Prefab Not Found Prefabs/Actor/Ghost/Logic/Ghost_Logic"));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Actor Index 9 Invalid"));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Actor Index 5 Invalid"));
    // A player without a hero record joins no team list; a missing template still joins.
    EXPECT_EQ(manager->team1PlayerId(), (std::vector<std::int32_t>{0, 1}));
    // Players 2 and 3 belong to Team2 by order, but heroes 9 and 5 give them no record, so the
    // list stays empty.
    EXPECT_TRUE(manager->team2PlayerId().empty());
    // The second argument is a place in the team's list, not a player id; a place past the end
    // gives -1.
    EXPECT_EQ(GameManager::GetPlayerId(LogicUnitTeam::Team1, 1), 1);
    EXPECT_EQ(GameManager::GetPlayerId(LogicUnitTeam::Team2, 0), -1);
    EXPECT_FALSE(loaded) << "the loaded notice waits one rendered frame";
    Frame(1.0f / 60);
    EXPECT_TRUE(loaded);
}

TEST_F(GameManagerTest, GetPlayerIdReadsTheTeamLists) {
    GameManager::SetClientData(Clients(4));
    MTLS::GameManager::LoadGame();  // no hero records: nobody joins a list
    // The four players do have teams, but these lists are filled during loading and only for
    // players with a hero record.
    EXPECT_EQ(GameManager::GetPlayerId(LogicUnitTeam::Team1, 0), -1);
    EXPECT_EQ(GameManager::GetPlayerId(LogicUnitTeam::Neutral, 0), -1);
}

TEST_F(GameManagerTest, FinishesOnceWithTheFirstWinner) {
    std::vector<LogicUnitTeam> winners;
    GlobalGameEvent::AddEventHandler<GameManager_GameFinishedEvent>(GameEventHandler::From(this, [&winners] {
        // The handler gets no argument; it reads the message from the shared event instance while
        // the event is being sent.
        auto* message = static_cast<GameManager_GameFinishedEvent*>(GameEvent::instance());
        winners.push_back(message->finishData->winner);
        // The result has to be stored before the event goes out, or this nested call would pass
        // for the first finish and send the event again from inside itself.
        GameManager::SetGameFinish(LogicUnitTeam::Team2);  // inside the handler: ignored too
    }));
    GameManager::SetGameFinish(LogicUnitTeam::Team1);
    GameManager::SetGameFinish(LogicUnitTeam::Team2);
    EXPECT_EQ(winners, std::vector<LogicUnitTeam>{LogicUnitTeam::Team1});
    ASSERT_NE(GameManager::finishData(), nullptr);
    EXPECT_EQ(GameManager::finishData()->winner, LogicUnitTeam::Team1);
    const auto lines = log.Infos();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Send Game Finish Message"), 1);
}

TEST_F(GameManagerTest, FocusWithoutAFollowerStillSetsMyPlayerAndAnnounces) {
    GameManager::SetClientData(Clients(1));
    manager->SeedUnitIds(3);
    std::vector<std::int32_t> announced;
    GlobalGameEvent::AddEventHandler<GameManager_PlayerActorRegisteredMessage>(
        GameEventHandler::From(this, [&announced] {
            auto* m = static_cast<GameManager_PlayerActorRegisteredMessage*>(GameEvent::instance());
            announced.push_back(m->playerId);
        }));
    auto* hero = MakeUnit<Actor>("Hero");
    hero->PlayerId = 0;
    GameManager::RegisterUnit(hero);  // the local player's actor: focused at registration
    // A missing camera is reported but does not stop the focus: the player's actor is still set
    // and the message still sent.
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Camera Follow Is Null"));
    EXPECT_EQ(GameManager::myPlayer(), hero);
    EXPECT_EQ(announced, std::vector<std::int32_t>{0});
}

TEST_F(GameManagerTest, FollowerSnapsOnTheFirstFocusOnly) {
    std::vector<bool> snaps;
    BattleHooks::followActor = [&snaps](FollowTarget&, Actor&, bool snap) { snaps.push_back(snap); };
    // The camera follower is presentation, which this test program does not link: any non-null
    // pointer stands for it, since only the hook would touch it.
    alignas(8) static char followerStorage[8];
    GameManager::set_cameraFollow(reinterpret_cast<FollowTarget*>(&followerStorage));
    auto* a = MakeUnit<Actor>("A");
    auto* b = MakeUnit<Actor>("B");
    GameManager::SetFocusActor(a);
    GameManager::SetFocusActor(b);
    // A null actor is ignored: the hook is not called a third time, and b stays the focused actor.
    GameManager::SetFocusActor(nullptr);
    EXPECT_EQ(snaps, (std::vector<bool>{true, false}));
    EXPECT_EQ(GameManager::myPlayer(), b);
    // The storage is no real follower, so the pointer is withdrawn before anything could use it as
    // one.
    GameManager::set_cameraFollow(nullptr);
}

TEST_F(GameManagerTest, LocalPlayerChangeMovesTheFocusOnTheNextFrame) {
    GameManager::SetClientData(Clients(2));
    manager->SeedUnitIds(3);
    auto* other = MakeUnit<Actor>("Other");
    // The local player is still 0, so registering player 1's actor does not focus it.
    other->PlayerId = 1;
    GameManager::RegisterUnit(other);
    Frame(0.02f);
    EXPECT_NE(GameManager::myPlayer(), other);
    // This only changes the id; the manager notices it in the next frame and then looks up that
    // player's actor.
    MTLS::GameManager::set_playerId(1);
    Frame(0.02f);
    EXPECT_EQ(GameManager::myPlayer(), other);
}

// Notes the active flag as it stands inside each callback, which shows whether the flag changes
// before or after the call.
class RecordingBot : public ActorAIController {
public:
    std::vector<std::string> calls;
    void OnActiveAI() override { calls.push_back(active ? "on(active)" : "on"); }
    void OnDisactiveAI() override { calls.push_back(active ? "off(active)" : "off"); }
};

TEST_F(GameManagerTest, BotSwitchesReachThePlayersController) {
    GameManager::SetClientData(Clients(2));
    manager->SeedUnitIds(3);
    auto* hero = MakeUnit<Actor>("Hero");
    hero->PlayerId = 1;
    auto* bot = MakeNode("Bot", &hero->node())->AddComponent<RecordingBot>();
    hero->AIController = bot;
    GameManager::RegisterUnit(hero);

    GameManager::ActivatePlayerAI(1);
    EXPECT_TRUE(GameManager::GetPlayerInfo(1)->aiEnabled);
    EXPECT_TRUE(GameManager::IsPlayerAIActive(1));
    GameManager::DeactivatePlayerAI(1);
    EXPECT_FALSE(GameManager::GetPlayerInfo(1)->aiEnabled);
    EXPECT_FALSE(GameManager::IsPlayerAIActive(1));
    // The flag is switched first and the callback follows, so a controller already sees its new
    // state in both directions.
    EXPECT_EQ(bot->calls, (std::vector<std::string>{"on(active)", "off"}));
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Activate Ai For 1 - "));
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Deactivate Ai For 1 - "));

    GameManager::ActivatePlayerAI(0);  // no actor: only the flag and the log line
    EXPECT_TRUE(GameManager::GetPlayerInfo(0)->aiEnabled);
    // The stored flag and the live state can differ: the flag belongs to the player, while the
    // query needs an actor with a controller.
    EXPECT_FALSE(GameManager::IsPlayerAIActive(0));
    GameManager::ActivatePlayerAI(7);  // no such player: nothing breaks
}

TEST_F(GameManagerTest, HomeOpenIsAnnounced) {
    int opened = 0;
    GlobalGameEvent::AddEventHandler<GameManager_HomeOpenEvent>(
        GameEventHandler::From(this, [&opened] { ++opened; }));
    GameManager::HomeOpen();
    EXPECT_EQ(opened, 1);
}

TEST_F(GameManagerTest, DestroyingTheManagerClearsTheGlobalTableAndThePools) {
    int poolsCleared = 0;
    BattleHooks::clearEngineObjectPools = [&poolsCleared] { ++poolsCleared; };
    GameVT* table = GameVT::instance();
    // The raw pointer would dangle once the table is destroyed; the reference turns false instead,
    // so it can be tested afterwards.
    const engine::Ref<GameVT> tableRef(table);
    engine::Object::DestroyImmediate(&manager->node());
    EXPECT_FALSE(tableRef);
    EXPECT_EQ(poolsCleared, 1);
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Dump Log"));
}

TEST_F(GameManagerTest, LeavingGoesThroughTheSessionWhenItRestarts) {
    std::vector<std::string> opened;
    bool restart = true;
    // Reads the local by reference, so the test can change the session's answer between the two
    // calls.
    BattleHooks::reconnect = [&restart] { return restart; };
    BattleHooks::clearAndLoadScene = [&opened](const std::string& scene) { opened.push_back(scene); };
    manager->finishScene = "UIViewer";
    manager->GameFinishTransitScene();
    // A true answer means the session takes over the restart, so the manager must not open a scene
    // as well. Only after a false answer does it load its finish scene.
    EXPECT_TRUE(opened.empty());
    restart = false;
    manager->GameFinishTransitScene();
    EXPECT_EQ(opened, std::vector<std::string>{"UIViewer"});
}

}  // namespace
