// The bridge hands global battle events to the enabled HUD components below it, and to no one once
// it, or a receiver, is disabled or gone.
#include "ui/battle/battle_event_bridge.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/game_event.h"
#include "core/global_game_event.h"
#include "core/logic_transform.h"
#include "engine/object.h"
#include "engine/ui/animator.h"
#include "engine/ui/asset_store.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "match/game_manager.h"
#include "modes/control_point.h"
#include "modes/mode_events.h"
#include "modes/player_mark_manager.h"
#include "modes/player_pp_manager.h"
#include "modes/player_respawn.h"
#include "services/go_pool.h"
#include "ui/battle/battle_readings.h"
#include "ui/battle/battle_readouts.h"
#include "ui/battle/control_point_info_ui.h"
#include "ui/battle/equip_shop.h"
#include "ui/battle/hud_commands.h"
#include "ui/battle/image_number.h"
#include "ui/battle/mode_readouts.h"
#include "ui/battle/screen_limiters.h"
#include "ui/battle/support/hud_fixture.h"
#include "units/actor.h"
#include "units/actor_events.h"
#include "units/breakable_wall.h"
#include "units/building_events.h"
#include "units/bullet.h"
#include "units/equipment.h"

namespace {

using engine::Node;

// Base fixture of all the tests here: a HUD canvas that carries the bridge, with a respawn counter
// under it as the simplest receiver. The derived fixtures call this SetUp first and then hang
// their own widgets below the same canvas.
class EventBridge : public hudtest::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        StartDriver();
        canvas = MakeHudCanvas();
        // The bridge sits on the canvas node itself, so what a test adds under the canvas is below
        // the bridge, and destroying the canvas takes the bridge with it.
        bridge = canvas->AddComponent<hud::BattleEventBridge>();
        MakeChild(canvas, "Respawn", {}, {50, 50},
                  [&](Node& n) { counter = n.AddComponent<RespawnInfoUI>(); });
    }

    // Sends over the global channel, so the counter can hear it only by way of the bridge. The
    // message is filled in before the send and not touched after it.
    static void SendRespawn(std::int32_t player, float due) {
        auto* message = GameEvent::Create<SpawnPlayer_Respawn>();
        message->playerId = player;
        message->timeToRespawn = due;
        GlobalGameEvent::SendMessage(message);
    }
    static void SendInterrupt(std::int32_t player) {
        auto* message = GameEvent::Create<SpawnPlayer_Interrupt>();
        message->playerId = player;
        GlobalGameEvent::SendMessage(message);
    }

    Node* canvas = nullptr;
    hud::BattleEventBridge* bridge = nullptr;
    // Points into the canvas's tree, so it dangles once a test destroys the canvas; the tests that
    // do so don't read it afterwards.
    RespawnInfoUI* counter = nullptr;
};

// The other player's event goes first, while the counter is idle. Sent after the local one, a
// missing id check would go unnoticed, since the counter would be counting already.
TEST_F(EventBridge, TheRespawnCountdownFollowsTheSpawnEvents) {
    const std::int32_t me = hud::LocalPlayerId();
    SendRespawn(me + 1, 30.0f);
    EXPECT_FALSE(counter->counting()) << "another player's countdown";
    SendRespawn(me, 30.0f);
    EXPECT_TRUE(counter->counting());
    SendInterrupt(me);
    EXPECT_FALSE(counter->counting());
}

// Switches off one end of the path at a time: first the receiver, then the bridge. The last send,
// with both enabled, is the control: it shows that the same event does start the counter, so the
// two silent sends prove something.
TEST_F(EventBridge, DisabledReceiversAndADisabledBridgeHearNothing) {
    const std::int32_t me = hud::LocalPlayerId();
    counter->set_enabled(false);
    SendRespawn(me, 30.0f);
    EXPECT_FALSE(counter->counting());
    // The counter is enabled again before the bridge goes off, so that the next silence can only
    // come from the bridge.
    counter->set_enabled(true);
    bridge->set_enabled(false);
    SendRespawn(me, 30.0f);
    EXPECT_FALSE(counter->counting());
    bridge->set_enabled(true);
    SendRespawn(me, 30.0f);
    EXPECT_TRUE(counter->counting());
}

TEST_F(EventBridge, ABridgeDestroyedWithItsCanvasLeavesNoHandler) {
    // Destruction happens inside this call, with no frame in between, so the bridge's handlers
    // must be off the global channel by the time it returns.
    engine::Object::DestroyImmediate(canvas);
    // A second HUD without a bridge: the freed bridge must neither be called (the sanitizer build
    // would catch it) nor deliver to the new counter.
    Node* other = MakeHudCanvas();
    // SetUp adds the bridge to its canvas by hand and this canvas gets none, so an event that
    // reached this counter could only have come through the destroyed one.
    RespawnInfoUI* fresh = nullptr;
    MakeChild(other, "Respawn", {}, {50, 50}, [&](Node& n) { fresh = n.AddComponent<RespawnInfoUI>(); });
    SendRespawn(hud::LocalPlayerId(), 30.0f);
    EXPECT_FALSE(fresh->counting());
}

TEST_F(EventBridge, ACanvasDestroyedByAnEarlierHandlerOfTheSameEventIsNotCalled) {
    // Another listener of the respawn event, ahead of the bridge, tears the HUD down inside the send
    // (a scene change): the bridge's record must be skipped, and the later send reach no one.
    int torn = 0;
    // The bridge was added in SetUp, before this handler, so it is the 1 passed below and not the
    // order of adding that has to put this one ahead. The address of torn serves as the handler's
    // key for the removal at the end of the test.
    GlobalGameEvent::AddEventHandler<SpawnPlayer_Respawn>(
        GameEventHandler::From(&torn,
                               [&] {
                                   ++torn;
                                   // The handler stays registered for the second send, when the
                                   // canvas is already gone; clearing the pointer keeps it from
                                   // being destroyed twice.
                                   if (canvas != nullptr) engine::Object::DestroyImmediate(canvas);
                                   canvas = nullptr;
                               }),
        1);
    // Reads the number of handlers registered for the respawn event from the global dispatcher, so
    // the test can see the bridge leave.
    const auto listeners = [] {
        return GlobalGameEvent::dispatcher().GetGameEvent(GameEventType::Of<SpawnPlayer_Respawn>())->count();
    };
    // Taken after the handler above was added, so it counts that handler as well as the bridge.
    // Only the bridge may drop out during the send: with just these two registered, the count goes
    // from 2 to 1.
    const std::size_t before = listeners();
    SendRespawn(hud::LocalPlayerId(), 30.0f);
    EXPECT_EQ(listeners(), before - 1) << "the bridge left with its canvas";
    SendRespawn(hud::LocalPlayerId(), 30.0f);
    // One call for each send: losing the bridge's record in the middle of the first send must not
    // cost this handler its own place.
    EXPECT_EQ(torn, 2);
    // The empty lambda differs from the one that was added, so the removal relies on the match
    // being made by the address of torn. The handler refers to this test's locals and must not
    // outlast them.
    GlobalGameEvent::RemoveEventHandler<SpawnPlayer_Respawn>(GameEventHandler::From(&torn, [] {}));
}

// Capture points send on their own dispatchers; the bridge hears them on the global channel and
// hands each to the widgets of that point, after the readings are taken anew (the take-over happens
// inside the frame's logic tick, after something may have read the frame's readings).
class PointEventBridge : public EventBridge {
protected:
    void SetUp() override {
        EventBridge::SetUp();
        // Makes Team1 the friendly side, so in these tests an owner of Team1 means the friendly
        // sprite and Team2 the hostile one.
        GameManager::set_playerTeam(LogicUnitTeam::Team1);
        point = MakeUnit<ControlPoint>("PointA");
        other = MakeUnit<ControlPoint>("PointB");
        // The widget is tied to PointA only. PointB has no widget, so an event from it should
        // change nothing on this one. The three sprites differ, which lets a test tell the shown
        // owner from the sprite pointer alone.
        MakeChild(canvas, "Widget", {}, {40, 40}, [&](Node& n) {
            widget = n.AddComponent<ControlPointInfoUI>();
            widget->ControlPoint = point;
            widget->neutralSprite = ui::AssetStore::LoadSprite("UI/Test/Digits#0");
            widget->friendlySprite = ui::AssetStore::LoadSprite("UI/Test/Digits#1");
            widget->hostileSprite = ui::AssetStore::LoadSprite("UI/Test/Digits#2");
            widget->controlTeamImage = MakeChild(&n, "Owner", {}, {40, 40}, [](Node& o) {
                                           o.AddComponent<ui::Image>();
                                       })->GetComponent<ui::Image>();
        });
        MakeChild(canvas, "Message", {}, {40, 40}, [&](Node& n) {
            // Unlike the widget, the message is given no point here. Its {0} is filled with the
            // point's name from the readings, so "Took {0}" becomes "Took A".
            message = n.AddComponent<ControlPointMessageUI>();
            message->captureText = "Took {0}";
            message->lostText = "Lost {0}";
            Node* base =
                MakeChild(&n, "Base", {}, {10, 10}, [](Node& b) { b.AddComponent<ui::CanvasGroup>(); });
            message->baseCanvasGroup = base->GetComponent<ui::CanvasGroup>();
            message->label = MakeChild(base, "Label", {}, {10, 10}, [](Node& l) {
                                 l.AddComponent<ui::Text>();
                             })->GetComponent<ui::Text>();
        });
        // The battle as the source sees it, changed by the tests between reads.
        hud::SetReadingsSource([this](hud::BattleReadings& r) {
            ++fills;
            r.points[point].controlTeam = owner;
            r.points[point].controlPointName = "A";
        });
    }
    // The source captures this fixture, so it has to be taken out before the fixture goes, or a
    // later read would call into a dead object.
    void TearDown() override {
        hud::SetReadingsSource(nullptr);
        EventBridge::TearDown();
    }
    // Null until an event has made the widget set its image; the disabled cases rely on that to
    // show that nothing arrived.
    ui::Sprite* shown() const { return widget->controlTeamImage->sprite(); }

    ControlPoint* point = nullptr;
    ControlPoint* other = nullptr;
    ControlPointInfoUI* widget = nullptr;
    ControlPointMessageUI* message = nullptr;
    LogicUnitTeam owner = LogicUnitTeam::Neutral;
    int fills = 0;
};

TEST_F(PointEventBridge, TakeOversReachTheWidgetOfThatPointWithFreshReadings) {
    const LogicUnitTeam mine = LogicUnitTeam::Team1, theirs = LogicUnitTeam::Team2;
    (void)hud::Readings();  // something read this frame's readings before the tick
    // The readings taken just above still say Neutral. If the bridge passed the event on without
    // taking them anew, the widget would show the neutral sprite here.
    owner = mine;
    point->dispatcher().SendMessage<ControlPoint_TakeOver>();
    EXPECT_EQ(shown(), widget->friendlySprite.get()) << "the owner after the take-over, not before";
    EXPECT_EQ(message->label->text(), "Took A");

    // The owner changes before the other point sends, so an event handed to the wrong widget would
    // turn it hostile and be caught. The sprite stays friendly until this widget's own point
    // sends.
    owner = theirs;
    other->dispatcher().SendMessage<ControlPoint_TakeOver>();
    EXPECT_EQ(shown(), widget->friendlySprite.get()) << "another point's take-over";
    point->dispatcher().SendMessage<ControlPoint_TakeOver>();
    EXPECT_EQ(shown(), widget->hostileSprite.get());
    EXPECT_EQ(message->label->text(), "Lost A");

    // The owner stays Team2 through both events: deactivating shows neutral in spite of it, and
    // activating brings the hostile sprite back from the readings without a new take-over.
    point->dispatcher().SendMessage<ControlPoint_Deactivate>();
    EXPECT_EQ(shown(), widget->neutralSprite.get());
    point->dispatcher().SendMessage<ControlPoint_Activate>();
    EXPECT_EQ(shown(), widget->hostileSprite.get());
    EXPECT_TRUE(widget->controlTeamImage->node().activeSelf());
}

TEST_F(PointEventBridge, ADisabledWidgetAndADisabledBridgeHearNoPoint) {
    // Set to the player's own team, so a delivered take-over would give the widget a sprite and
    // the message a text. Both the null sprite and the empty label therefore mean that nothing was
    // heard.
    owner = LogicUnitTeam::Team1;
    widget->set_enabled(false);
    point->dispatcher().SendMessage<ControlPoint_TakeOver>();
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(message->label->text(), "Took A") << "the message is still enabled";
    widget->set_enabled(true);
    bridge->set_enabled(false);
    // Clears the "Took A" left by the first send; otherwise the last check could not tell an old
    // text from a new one.
    message->label->set_text("");
    point->dispatcher().SendMessage<ControlPoint_TakeOver>();
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(message->label->text(), "");
}

// Events sent on a unit's own dispatcher, heard on the global channel: each goes to the canvas's
// receivers and to those below the sending unit.
class UnitEventBridge : public EventBridge {
protected:
    // Sets up the two sides that the tests tell apart: the hero is player 0, the same id as the
    // local player, on the local team; the enemy is player 5 on Team2.
    void SetUp() override {
        EventBridge::SetUp();
        GameManager::set_playerTeam(LogicUnitTeam::Team1);
        manager->SeedUnitIds(7);
        MTLS::GameManager::set_playerId(0);
        hero = MakeActor("Hero", 0, LogicUnitTeam::Team1);
        enemy = MakeActor("Enemy", 5, LogicUnitTeam::Team2);
        // Away from the origin and turned by 90 degrees, so that a number left at a default
        // position or rotation fails the checks.
        enemy->logicTransform->set_position({4.0f, 1.0f, -2.0f});
        enemy->logicTransform->set_plainRotation(90.0f);
        GameManager::set_myPlayer(hero);
    }
    // The number copies come from a pool reached through static calls, which does not end with the
    // fixture, so it is emptied to keep one test's copies out of the next.
    void TearDown() override {
        Quillfen::GOPool::EngineObjectPool::Clear();
        EventBridge::TearDown();
    }
    // Registers the actor last, when its player id, team and hit points are already set.
    Actor* MakeActor(const std::string& name, std::int32_t player, LogicUnitTeam team) {
        Actor* actor = MakeUnit<Actor>(name);
        actor->PlayerId = player;
        actor->set_team(team);
        actor->m_maxHp = 1000;
        actor->m_hp = 1000;
        GameManager::RegisterUnit(actor);
        return actor;
    }
    /// An inactive number template (three digits) for the managers below the canvas.
    DropNumberUI* NumberTemplate(const std::string& name) {
        DropNumberUI* drop = nullptr;
        MakeChild(canvas, name, {}, {10, 10}, [&](Node& n) {
            auto* number = n.AddComponent<ImageNumber>();
            // Three digits hold values up to 999, enough for the numbers these tests show. The
            // sprites below are added in order, so the sprite at index i is the one for digit i.
            for (int i = 0; i < 3; ++i)
                number->digits.emplace_back(Node::Create("Digit", &n)->AddComponent<ui::Image>());
            for (int i = 0; i < 10; ++i)
                number->sprites.emplace_back(
                    ui::AssetStore::LoadSprite("UI/Test/Digits#" + std::to_string(i)));
            drop = n.AddComponent<DropNumberUI>();
            drop->number = number;
        });
        // The template itself must not be on show; only copies of it should appear.
        drop->node().SetActive(false);
        return drop;
    }
    /// The active copies of a template (spawned from the pool).
    static std::vector<DropNumberUI*> Shown(const DropNumberUI* prefab) {
        // Finds copies by name: rfind with position 0 matches only at the start, so any suffix a
        // copy gets is ignored. A template's name must therefore not begin with another's;
        // "KillPP" and "AssistPP" keep apart.
        std::vector<DropNumberUI*> out;
        for (DropNumberUI* number : engine::Object::FindObjectsOfType<DropNumberUI>())
            if (number != prefab && number->node().name().rfind(prefab->node().name(), 0) == 0)
                out.push_back(number);
        return out;
    }
    // Sends on the receiver's own dispatcher, with the attacker carried as the message's sender,
    // which may be null. Damage dealt and damage received are the same here, so these tests do not
    // tell which of them is displayed.
    static void Damage(Actor& receiver, Actor* attacker, std::int32_t lost, bool kill = false) {
        auto* message = GameEvent::Create<Actor_ReceiveDamage>();
        message->damageDelt = lost;
        message->damageReceive = lost;
        message->kill = kill;
        message->sender = attacker;
        receiver.dispatcher().SendMessage(message);
    }

    Actor* hero = nullptr;
    Actor* enemy = nullptr;
};

TEST_F(UnitEventBridge, DamageTakenShowsANumberOverTheActorAndPlaysItsEdgeIndicator) {
    DamageNumberManager* numbers = nullptr;
    MakeChild(canvas, "Numbers", {}, {10, 10},
              [&](Node& n) { numbers = n.AddComponent<DamageNumberManager>(); });
    numbers->numberPrefab = NumberTemplate("DamageNumber");
    // Set before the first frame, so that the manager finds both the template and the count when
    // it first runs. Copies made ahead must stay out of sight: after one hit the test expects one
    // number, not two.
    numbers->preInitCount = 2;
    ui::Animator* animator = nullptr;
    // The indicator hangs below the enemy and not below the canvas, so it covers the other route:
    // receivers under the unit that sent the event.
    MakeChild(&enemy->node(), "Indicator", {}, {10, 10}, [&](Node& n) {
        auto* indicator = n.AddComponent<ActorDirectionIndicator>();
        animator = n.AddComponent<ui::Animator>();
        for (const char* state : {"OnHit", "OnKill"}) {
            animator->states.emplace_back();
            animator->states.back().name = state;
        }
        indicator->animator = animator;
    });
    Frame(0.1f);

    Damage(*enemy, hero, 42);
    std::vector<DropNumberUI*> shown = Shown(numbers->numberPrefab.get());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->value(), 42);
    const engine::Vector3 at = shown[0]->transform().position();
    EXPECT_NEAR((at - enemy->colliderCenter()).magnitude(), 0.0f, 1e-5f) << "at the collider centre";
    EXPECT_NEAR(shown[0]->transform().rotation().eulerAngles().y, 90.0f, 1e-3f) << "turned by the heading";
    EXPECT_EQ(animator->currentState(), "OnHit") << "hit by the local hero";

    // No frame runs between the hits, so earlier numbers are still up and the count grows from 1
    // to 2 and then 3.
    Damage(*hero, enemy, 7);
    EXPECT_EQ(Shown(numbers->numberPrefab.get()).size(), 2u) << "every actor's damage, whatever its team";
    Damage(*enemy, hero, 100, true);
    EXPECT_EQ(animator->currentState(), "OnKill");
    EXPECT_EQ(Shown(numbers->numberPrefab.get()).size(), 3u);

    // Sent on the global channel by no unit: there is no actor to show it over.
    auto* stray = GameEvent::Create<Actor_ReceiveDamage>();
    stray->damageReceive = 5;
    GlobalGameEvent::SendMessage(stray);
    EXPECT_EQ(Shown(numbers->numberPrefab.get()).size(), 3u);
}

TEST_F(UnitEventBridge, DamageDealtByTheLocalHerosBulletGivesHitFeedback) {
    InjuryFeedbackUI* feedback = nullptr;
    MakeChild(canvas, "Injury", {}, {10, 10},
              [&](Node& n) { feedback = n.AddComponent<InjuryFeedbackUI>(); });
    // Damage from 0 to 1000 maps onto sizes 1 to 2, so a hit of 500 gives 1 + 0.5 * (2 - 1) = 1.5.
    feedback->maxSizeDamage = 1000.0f;
    feedback->sizeRange = {1.0f, 2.0f};
    Bullet* bullet = MakeUnit<Bullet>("Bullet");
    Actor* melee = MakeUnit<Actor>("Fist");
    // Sends on the attacker's dispatcher. The receiver is the enemy in every case, even when the
    // enemy itself attacks, so only the attacker and the damage sender vary.
    auto apply = [&](Actor& attacker, LogicUnit* by, std::int32_t dealt) {
        auto* message = GameEvent::Create<Actor_ApplyDamage>();
        message->damageDelt = dealt;
        message->damageSender = by;
        message->receiver = enemy;
        attacker.dispatcher().SendMessage(message);
    };
    struct Case {
        const char* name;
        Actor* attacker;
        LogicUnit* by;
        bool feedback;
    };
    bullet->showHitFeedback = true;
    for (const Case& c : {Case{"the local hero's bullet", hero, bullet, true},
                          Case{"a hit without a bullet", hero, melee, false},
                          Case{"the enemy's bullet", enemy, bullet, false}}) {
        SCOPED_TRACE(c.name);
        feedback->sizeRange = {1.0f, 2.0f};
        const float before = feedback->lastSize();
        // The cases that must be ignored use 900, which would give a size of 1.9. With 500 again,
        // a wrongly accepted hit would come out at the same 1.5 and go unseen.
        apply(*c.attacker, c.by, c.feedback ? 500 : 900);
        EXPECT_EQ(feedback->lastSize() != before, c.feedback);
    }
    EXPECT_NEAR(feedback->lastSize(), 1.5f, 1e-5f) << "half of the largest damage";
    EXPECT_NEAR((feedback->lastPosition() - enemy->colliderCenter()).magnitude(), 0.0f, 1e-5f);
    bullet->showHitFeedback = false;
    // A new range serves the same purpose: an accepted hit of 500 would now give 3.5, so an
    // unchanged 1.5 shows that the bullet's flag was respected.
    feedback->sizeRange = {3.0f, 4.0f};
    apply(*hero, bullet, 500);
    EXPECT_NEAR(feedback->lastSize(), 1.5f, 1e-5f) << "a bullet without hit feedback";
}

TEST_F(UnitEventBridge, PPAwardsOfTheLocalPlayerShowOverTheVictim) {
    PPNumberManager* numbers = nullptr;
    MakeChild(canvas, "PP", {}, {10, 10}, [&](Node& n) { numbers = n.AddComponent<PPNumberManager>(); });
    numbers->killPPPrefab = NumberTemplate("KillPP");
    numbers->assitPPPrefab = NumberTemplate("AssistPP");
    numbers->preInitCount = 1;
    Frame(0.1f);
    // The award carries only player ids and goes out globally, so the victim's position has to be
    // found from its id.
    auto award = [](std::int32_t player, std::int32_t victim, bool isKill, std::int32_t pp) {
        auto* message = GameEvent::Create<PPManager_KillAssitPP>();
        message->playerId = player;
        message->victimID = victim;
        message->isKill = isKill;
        message->addPP = pp;
        GlobalGameEvent::SendMessage(message);
    };
    award(5, 0, true, 30);
    EXPECT_TRUE(Shown(numbers->killPPPrefab.get()).empty()) << "another player's award";
    // Kill and assist use different amounts and templates, so a swap of the two would show. The
    // third award names a player nobody created; if it were shown anywhere, the assists would
    // number two.
    award(0, 5, true, 30);
    award(0, 5, false, 12);
    award(0, 9, false, 12);  // no such victim: nowhere to show it
    const std::vector<DropNumberUI*> kills = Shown(numbers->killPPPrefab.get());
    const std::vector<DropNumberUI*> assists = Shown(numbers->assitPPPrefab.get());
    ASSERT_EQ(kills.size(), 1u);
    ASSERT_EQ(assists.size(), 1u);
    EXPECT_EQ(kills[0]->value(), 30);
    EXPECT_EQ(assists[0]->value(), 12);
    EXPECT_NEAR((kills[0]->transform().position() - enemy->colliderCenter()).magnitude(), 0.0f, 1e-5f);
}

TEST_F(UnitEventBridge, AWallsBreakAndRebuildReachTheBarUnderThatWall) {
    // Hangs the bar below the wall's own node, away from the canvas, so it can be reached only as
    // a receiver under the sending unit. The bar is handed back through the reference, the wall as
    // the result.
    auto wallWithBar = [&](const std::string& name, BreakableWallInfoUI*& bar) {
        auto* wall = MakeUnit<BreakableWall>(name);
        MakeChild(&wall->node(), name + "Bar", {}, {10, 10}, [&](Node& n) {
            bar = n.AddComponent<BreakableWallInfoUI>();
            bar->rebuildBar = MakeChild(&n, "Fill", {}, {10, 10}, [](Node& f) {
                                  f.AddComponent<ui::Image>();
                              })->GetComponent<ui::Image>();
        });
        return wall;
    };
    BreakableWallInfoUI* bar = nullptr;
    BreakableWallInfoUI* otherBar = nullptr;
    BreakableWall* wall = wallWithBar("Wall", bar);
    wallWithBar("OtherWall", otherBar);
    ASSERT_FALSE(bar->node().activeSelf()) << "hidden until the wall breaks";

    auto* broken = GameEvent::Create<BreakableWallBroken>();
    broken->timeBroken = 0.0f;
    broken->timeToRebuild = 20.0f;
    broken->rebuildDuration = 20.0f;
    wall->dispatcher().SendMessage(broken);
    EXPECT_TRUE(bar->node().activeSelf());
    EXPECT_FALSE(otherBar->node().activeSelf()) << "another wall's bar";
    // No frame has passed since the wall broke, so it is this event that hides the bar and not the
    // 20 second countdown running out.
    wall->dispatcher().SendMessage<BreakableWallRebuild>();
    EXPECT_FALSE(bar->node().activeSelf());
}

TEST_F(UnitEventBridge, TheModesAnnouncementsStartTheirMessages) {
    ResLoadGameModeMessageUI* messages = nullptr;
    std::map<std::string, TimerMessageUI*> timers;
    MakeChild(canvas, "ModeMessages", {}, {10, 10}, [&](Node& n) {
        messages = n.AddComponent<ResLoadGameModeMessageUI>();
        for (const char* name : {"ResOpen", "ResClose", "LoadOpen"}) {
            Node* child = MakeChild(&n, name, {}, {10, 10}, [&](Node& t) {
                timers[name] = t.AddComponent<TimerMessageUI>();
                timers[name]->timeLabel = t.AddComponent<ui::Text>();
            });
            // All the children start inactive, so a running timer or an active node later on must
            // be the work of its announcement.
            child->SetActive(false);
        }
        messages->resPointOpenMessage = timers["ResOpen"];
        messages->resPointCloseMessage = timers["ResClose"];
        messages->loadPointOpenMessage = timers["LoadOpen"];
        messages->onOpenLoadPoint = MakeChild(&n, "Opened", {}, {10, 10});
        messages->onCloseLoadPoint = MakeChild(&n, "Closed", {}, {10, 10});
        messages->onOpenLoadPoint->SetActive(false);
        messages->onCloseLoadPoint->SetActive(false);
    });
    // Generic over the message type: the three "will open" and "will close" events are separate
    // types that share a time field.
    auto announce = [](auto* message, float time) {
        message->time = time;
        GlobalGameEvent::SendMessage(message);
    };
    announce(GameEvent::Create<ResLoadGameMode_WillOpenResPoint>(), 4.0f);
    EXPECT_TRUE(timers["ResOpen"]->running());
    // The close timer must not start with the open one; each announcement belongs to its own
    // message.
    EXPECT_FALSE(timers["ResClose"]->running());
    announce(GameEvent::Create<ResLoadGameMode_WillCloseResPoint>(), 3.0f);
    EXPECT_TRUE(timers["ResClose"]->running());
    announce(GameEvent::Create<ResLoadGameMode_WillOpenLoadPoint>(), 2.0f);
    EXPECT_TRUE(timers["LoadOpen"]->running());
    GlobalGameEvent::SendMessage<ResLoadGameMode_OpenLoadPoint>();
    EXPECT_TRUE(messages->onOpenLoadPoint->activeSelf());
    GlobalGameEvent::SendMessage<ResLoadGameMode_CloseLoadPoint>();
    EXPECT_TRUE(messages->onCloseLoadPoint->activeSelf());
}

TEST_F(UnitEventBridge, ATeammatesMarkShowsItsMessageWhileTheBridgeListens) {
    PlayerMarkMessageUI* message = nullptr;
    MakeChild(canvas, "Mark", {}, {10, 10}, [&](Node& n) {
        message = n.AddComponent<PlayerMarkMessageUI>();
        message->baseCanvasGroup = MakeChild(&n, "Base", {}, {10, 10}, [](Node& b) {
                                       b.AddComponent<ui::CanvasGroup>();
                                   })->GetComponent<ui::CanvasGroup>();
        message->attackMark = MakeChild(&n, "Attack", {}, {10, 10});
    });
    Frame(0.1f);
    // The hook is called directly below, so the test stops here if the bridge has not set it.
    ASSERT_TRUE(PlayerMarkManager::onPlayerMark);
    Node* base = &message->baseCanvasGroup->node();
    ASSERT_FALSE(base->activeSelf());
    PlayerMarkManager::onPlayerMark(MarkType::Attack, *enemy);
    EXPECT_FALSE(base->activeSelf()) << "an enemy's mark";
    // Player 1 on the local team: a teammate, but not the local player. The mark by the enemy
    // comes first, while the message is still hidden, so that showing it wrongly would be seen.
    Actor* mate = MakeActor("Mate", 1, LogicUnitTeam::Team1);
    PlayerMarkManager::onPlayerMark(MarkType::Attack, *mate);
    EXPECT_TRUE(base->activeSelf());
    EXPECT_TRUE(message->attackMark->activeSelf());

    bridge->set_enabled(false);
    EXPECT_FALSE(PlayerMarkManager::onPlayerMark) << "the hook goes with the bridge";
    // Enabled again so that the hook is set when the canvas goes; otherwise the last check would
    // pass merely because of the earlier disabling.
    bridge->set_enabled(true);
    engine::Object::DestroyImmediate(canvas);
    EXPECT_FALSE(PlayerMarkManager::onPlayerMark) << "and with its canvas";
}

// Equipment events of every player are heard; the shop refreshes only on the local player's, so a
// bot's purchase does not switch the local player's selection off.
TEST_F(UnitEventBridge, OnlyTheLocalPlayersEquipmentRefreshesTheShop) {
    EquipMenuUI* shop = nullptr;
    MakeChild(canvas, "Shop", {}, {10, 10}, [&](Node& n) {
        shop = n.AddComponent<EquipMenuUI>();
        shop->hpNumber = MakeChild(&n, "Hp", {}, {10, 10}, [](Node& t) {
                             t.AddComponent<ui::Text>();
                         })->GetComponent<ui::Text>();
    });
    // The label starts empty and is filled from these readings on a refresh, so its text tells
    // whether the shop was refreshed: empty means no, "40" means yes.
    readings().equip.addHp = 40;
    auto equip = [](Actor* actor) {
        auto* message = GameEvent::Create<ActorEquip_Equip>();
        message->actor = actor;
        GlobalGameEvent::SendMessage(message);
    };
    equip(enemy);
    EXPECT_EQ(shop->hpNumber->text(), "") << "another player's purchase";
    equip(hero);
    EXPECT_EQ(shop->hpNumber->text(), "40");
    // Taking equipment off must refresh the shop too. A bonus of zero is written as "0", which
    // differs from both the old "40" and a label never filled.
    readings().equip.addHp = 0;
    auto* disarm = GameEvent::Create<ActorEquip_Disarm>();
    disarm->actor = hero;
    GlobalGameEvent::SendMessage(disarm);
    EXPECT_EQ(shop->hpNumber->text(), "0");
}

// A unit destroyed by an earlier handler of the same send reads as gone: nothing is shown for it,
// and nothing of it is touched (the sanitizer build checks the second).
TEST_F(UnitEventBridge, AUnitOrCanvasDestroyedDuringTheSendIsSkipped) {
    DamageNumberManager* numbers = nullptr;
    MakeChild(canvas, "Numbers", {}, {10, 10},
              [&](Node& n) { numbers = n.AddComponent<DamageNumberManager>(); });
    numbers->numberPrefab = NumberTemplate("DamageNumber");
    Frame(0.1f);
    // Bound by address, so the local object has to live through the send. It destroys the enemy
    // while the enemy's own dispatcher is still sending; the enemy pointer must not be used after
    // that.
    struct Destroyer {
        Actor* victim;
        void OnDamage() { engine::Object::DestroyImmediate(&victim->node()); }
    } destroyer{enemy};
    enemy->dispatcher().AddEventHandler<Actor_ReceiveDamage>(
        GameEventHandler::Bind<&Destroyer::OnDamage>(&destroyer));
    Damage(*enemy, hero, 10);
    EXPECT_TRUE(Shown(numbers->numberPrefab.get()).empty()) << "the actor went before the bridge heard it";

    // The canvas destroyed by a handler that runs before the bridge's: the bridge is not called.
    struct CanvasDestroyer {
        // A copy of the fixture's pointer. It is cleared after the destruction, which also lets
        // the test confirm that the handler ran.
        Node* canvas;
        void OnDamage() {
            if (canvas != nullptr) engine::Object::DestroyImmediate(canvas);
            canvas = nullptr;
        }
    } canvasDestroyer{canvas};
    hero->dispatcher().AddEventHandler<Actor_ReceiveDamage>(
        GameEventHandler::Bind<&CanvasDestroyer::OnDamage>(&canvasDestroyer));
    // The hero itself survives this send and only the canvas goes, so this covers a missing bridge
    // where the case above covers a missing unit. The attacker is null, as nothing here depends on
    // one.
    Damage(*hero, nullptr, 10);
    EXPECT_EQ(canvasDestroyer.canvas, nullptr);
    // The manager was below the canvas, so finding none confirms that the whole HUD went during
    // the send.
    EXPECT_TRUE(engine::Object::FindObjectsOfType<DamageNumberManager>().empty());
}

}  // namespace
