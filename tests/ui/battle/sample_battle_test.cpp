// The sample battle (Level02 with the local stream, ten seats, nine of them bots) under the authored
// battle canvas, with player 0 steered for 60 s of game time only through the HUD's buttons, by
// screen position through the UI tree's hit testing. Checks that the gestures arrived in the
// stream as player 0's commands, that the hero moved and used its skills, and that the read-outs
// follow the match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/battle/battle_runner.h"
#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/camera.h"
#include "engine/node.h"
#include "engine/ui/asset_store.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_router.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/test_pointer.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_template.h"
#include "match/frame_stream.h"
#include "match/game_manager.h"
#include "match/support/match_fixture.h"
#include "modes/control_point.h"
#include "modes/player_score_manager.h"
#include "ui/battle/action_button_ui.h"
#include "ui/battle/battle_readings.h"
#include "ui/battle/battle_readouts.h"
#include "ui/battle/battle_ui.h"
#include "ui/battle/control_point_info_ui.h"
#include "ui/battle/equip_shop.h"
#include "ui/battle/hud_icons.h"
#include "ui/battle/image_number.h"
#include "ui/battle/kill_feed.h"
#include "ui/battle/mode_readouts.h"
#include "ui/battle/registration.h"
#include "ui/battle/score_panels.h"
#include "units/actor.h"
#include "units/actor_events.h"
#include "variables/game_vt.h"

namespace {

using engine::Node;
using engine::Vector2;
using ui::TestPointer;
using Button = InputCommand::ButtonType;
using Kind = InputCommand::CommandType;

// The seat driven through the HUD. Stream commands of other players are skipped when gestures are
// counted.
constexpr std::int32_t kLocalPlayer = 0;
constexpr int kSeconds = 60;

/// The node at `path` below `root` ("A/B/C"), or nullptr.
Node* Find(Node* root, const std::string& path) {
    Node* node = root;
    std::size_t from = 0;
    // An unknown name makes node null and ends the walk with null; a null root gives null as well.
    // Inactive children are found too, which the tests for hidden panels need.
    while (node != nullptr && from <= path.size()) {
        const std::size_t to = path.find('/', from);
        const std::string name = path.substr(from, to == std::string::npos ? std::string::npos : to - from);
        Node* next = nullptr;
        // There is no early exit, so among children of the same name the last one is taken.
        for (const auto& child : node->children())
            if (child->name() == name) next = child.get();
        node = next;
        if (to == std::string::npos) break;
        from = to + 1;
    }
    return node;
}

// Pads a non-negative number as the clock does: 7 becomes "07" and 42 stays "42".
std::string TwoDigits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// Runs a whole battle under the authored canvas and compares the two on every step. Step is the
// only way time passes here: taps, steering and waiting all go through it, so Observe sees each
// frame once. The counters at the end collect what Observe saw, and the long test judges them
// after the run. The widget and point pointers are not owned; they refer into the canvas and the
// level.
class SampleBattle : public matchtest::BattleScene {
protected:
    // The HUD's types and the source of its readings are in place before Build instantiates the
    // canvas. The screen size is fixed before that too, because taps are made by screen position.
    void SetUp() override {
        BattleScene::SetUp();
        hud::RegisterTypes();
        hud::SetReadingsSource(hud::FillReadingsFromBattle);
        engine::Screen::SetResolution(1280, 720);
        Build();
        GlobalGameEvent::AddEventHandler<Actor_ReceiveDamage>(
            GameEventHandlerWithArgs::Bind<&SampleBattle::OnDamage>(this));
    }
    // The handler is bound to this object, so it has to be removed before the fixture goes; an
    // equal binding identifies it. The battle ends before the readings are reset and the templates
    // unloaded, and the base class cleans up last.
    void TearDown() override {
        GlobalGameEvent::RemoveEventHandler<Actor_ReceiveDamage>(
            GameEventHandlerWithArgs::Bind<&SampleBattle::OnDamage>(this));
        runner.reset();
        hud::MutableReadings() = hud::BattleReadings{};
        ui::UiTemplates::UnloadAll();
        BattleScene::TearDown();
    }

    // The one place that makes the battle: Level02 and LocalGame as `fray battle` loads them, with
    // player 0 left to the HUD, and the authored battle canvas. The session layer binds the
    // capture-point widgets to the level's resource points.
    void Build() {
        battle::BattleOptions options;
        options.level = "Level02";
        // A fixed seed makes the run repeatable. The long test needs this when it expects kills
        // and hits within the first minute.
        options.seed = 1;
        runner = std::make_unique<battle::BattleRunner>(options);
        runner->Load();
        // Load has to come first, as the player entries are read from the loaded match. With its
        // AI left on, the seat would send commands of its own and the count of presses would no
        // longer match the gestures.
        GameManager::gm()->playerInfos[kLocalPlayer].aiEnabled = false;
        Node* canvasTemplate = ui::UiTemplates::Load("Prefabs/UI/BattleCanvas");
        ASSERT_NE(canvasTemplate, nullptr);
        canvas = engine::Object::Instantiate(*canvasTemplate);
        battleUI = canvas->GetComponent<BattleUI>();
        ASSERT_NE(battleUI, nullptr);
        const char* points[] = {"ResPoint_W", "ResPoint_N", "ResPoint_E"};
        // Widget i belongs to the level point named at i. pointWidgets and levelPoints are filled
        // in the same order, and later checks use one index for both.
        for (int i = 0; i < 3; ++i) {
            Node* pointNode = Node::FindInScenes(points[i]);
            ASSERT_NE(pointNode, nullptr) << points[i];
            pointWidgets.push_back(
                Find(canvas, "ControlPoints/Point" + std::to_string(i))->GetComponent<ControlPointInfoUI>());
            // Without this link the widget has no point to show, and its progress could not follow
            // the level.
            pointWidgets.back()->ControlPoint = pointNode->GetComponent<ControlPoint>();
            levelPoints.push_back(pointNode->GetComponent<ControlPoint>());
        }
        feed = Find(canvas, "KillFeed")->GetComponent<KillInfoUI>();
        respawn = Find(canvas, "RespawnInfo")->GetComponent<RespawnInfoUI>();
        clock = Find(canvas, "Top/Timer")->GetComponent<BattleTimerUI>();
        team1Score = Find(canvas, "Top/Team1Score")->GetComponent<ResLoadScoreInfoUI>();
        team2Score = Find(canvas, "Top/Team2Score")->GetComponent<ResLoadScoreInfoUI>();
    }

    /// One rendered frame: the pointer input step, then the battle's frame (one logic tick).
    void Step() {
        // Input goes first so that a press takes effect in this frame's tick. Observe goes last so
        // that it compares the read-outs with the state they were made from.
        ui::InputRouter::Instance().Process();
        runner->Step();
        Observe();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Step();
    }
    // Presses and releases in separate steps, because the router looks at the pointer once per
    // step. A tap therefore takes two frames. Callers use different pointer numbers for different
    // buttons.
    void Tap(Node* button, int pointer) {
        const Vector2 at = TestPointer::screen_point(*button);
        TestPointer::press(pointer, at);
        Step();
        TestPointer::release(pointer, at);
        Step();
    }
    /// Holds the stick pushed `reach` pixels towards `direction` for `frames` frames.
    void Steer(Vector2 direction, float reach, int frames) {
        const Vector2 centre = TestPointer::screen_point(*button("Move"));
        TestPointer::press(0, centre);
        Step();
        for (int f = 1; f <= frames; ++f) {
            // The push grows over four frames and then holds: for a reach of 70 it is 17.5, 35,
            // 52.5 and 70 px. This gives at least four separate moves per gesture, which the check
            // on drags counts on.
            TestPointer::move(0, centre + direction * (reach * static_cast<float>(std::min(f, 4)) / 4.0f));
            Step();
        }
        TestPointer::release(0, centre + direction * reach);
        Step();
        // The key has to be the one under which the stream's presses are counted later.
        ++gestures["stick"];
    }
    /// Plays until the local hero's layout is up, then `seconds` of game time with player 0 idle.
    void Play(int seconds) {
        // The wait is bounded to 120 steps, so a battle whose hero never appears fails at the
        // check below and does not hang.
        for (int i = 0; i < 120 && battleUI->currentActorLayout.get() == nullptr; ++i) Step();
        ASSERT_NE(battleUI->currentActorLayout.get(), nullptr);
        // One step is one logic tick, so seconds times the tick rate gives the number of steps.
        Frames(seconds * LogicTime::logicTickRate);
    }
    // Looks the button up under the present layout each time, so no pointer to an old layout is
    // kept. Without a layout the result is null.
    Node* button(const std::string& name) const { return Find(battleUI->currentActorLayout.get(), name); }

    // The damage the battle reports: every hit taken by an actor, as the bridge hears it.
    void OnDamage(const GameEventArgs& args) {
        // Hits are gathered while the battle steps and used up by Observe at the end of the same
        // step.
        if (const auto* hit = dynamic_cast<const Actor_ReceiveDamage*>(args.message))
            damageThisFrame.push_back(hit->damageReceive);
    }
    /// The values of the damage numbers on show (copies of the canvas's template, from the pool).
    std::vector<std::int32_t> ShownDamageNumbers() const {
        std::vector<std::int32_t> out;
        // Finding the prefix at position 0 picks the copies of the damage number by node name and
        // leaves out other numbers of the same type.
        for (const DropNumberUI* number : engine::Object::FindObjectsOfType<DropNumberUI>())
            if (number->node().name().rfind("DamageNumber", 0) == 0) out.push_back(number->value());
        return out;
    }

    // What the read-outs show, checked every frame against the match itself.
    void Observe() {
        // Frames with damage are counted, not single hits. A frame counts as shown only if every
        // value hit in it is on display.
        if (!damageThisFrame.empty()) {
            ++damageFrames;
            const std::vector<std::int32_t> shown = ShownDamageNumbers();
            // Values are compared without regard to the actor, and each is looked up on its own,
            // so two hits of 50 are both satisfied by one displayed 50.
            const bool all = std::all_of(damageThisFrame.begin(), damageThisFrame.end(), [&](std::int32_t v) {
                return std::find(shown.begin(), shown.end(), v) != shown.end();
            });
            if (all) ++damageFramesWithNumbers;
            // Emptied on every damage frame, or old hits would be looked for after their numbers
            // have gone.
            damageThisFrame.clear();
        }
        Actor* hero = GameManager::GetPlayerActor(kLocalPlayer);
        if (hero != nullptr) {
            const ::ActionPlayer::State* state = hero->currentState();
            const std::string name = state != nullptr ? state->name() : std::string();
            // Counts entries into a state and not the frames spent in it: an attack that lasts ten
            // frames adds one. A frame without a state counts nothing but resets the name, so the
            // same state counts again afterwards.
            if (name != heroState && !name.empty()) {
                if (name == hero->State_Attack) ++entered["attack"];
                if (name == hero->State_Skill0 || name == hero->State_Skill1 || name == hero->State_Skill2)
                    ++entered["skill"];
            }
            heroState = name;
            // A death is the change from alive to not alive. As heroWasAlive starts as false, a
            // hero that has not yet come alive is not taken for a dead one.
            if (!hero->alive && heroWasAlive) ++deaths;
            // A frame counts only if the respawn panel is active and has text, so an empty panel
            // does not pass for a running counter.
            if (!hero->alive && deaths > 0 && respawn->content.get() != nullptr &&
                respawn->content->activeSelf() && !respawn->text->text().empty())
                ++respawnCounterFrames;
            heroWasAlive = hero->alive;
        }
        if (const PlayerScoreManager* scores = PlayerScoreManager::instance()) {
            const int kills = scores->team1TotalKill + scores->team2TotalKill;
            // Two kills in one tick raise the total by 2 but count as one frame. The feed has to
            // show a line in the very frame in which the total rises.
            if (kills > killsSeen) {
                ++killFrames;
                if (!feed->shownLines().empty()) ++killFramesWithLine;
            }
            killsSeen = kills;
        }
        for (std::size_t i = 0; i < levelPoints.size(); ++i) {
            const float shown = Find(canvas, "ControlPoints/Point" + std::to_string(i) + "/Progress")
                                    ->GetComponent<ui::Image>()
                                    ->fillAmount();
            // The level's progress carries a sign, while the fill shows only its size: -0.4 is
            // drawn as 0.4.
            const float actual = std::fabs(levelPoints[i]->occupationProgress);
            // Only the largest gap of the run is kept, so one check at the end covers every point
            // in every frame.
            maxProgressGap = std::max(maxProgressGap, std::fabs(shown - actual));
            maxProgress = std::max(maxProgress, actual);
        }
    }

    std::unique_ptr<battle::BattleRunner> runner;
    Node* canvas = nullptr;
    BattleUI* battleUI = nullptr;
    std::vector<ControlPointInfoUI*> pointWidgets;
    std::vector<ControlPoint*> levelPoints;
    KillInfoUI* feed = nullptr;
    RespawnInfoUI* respawn = nullptr;
    BattleTimerUI* clock = nullptr;
    ResLoadScoreInfoUI* team1Score = nullptr;
    ResLoadScoreInfoUI* team2Score = nullptr;

    std::map<std::string, int> gestures;
    std::map<std::string, int> entered;
    std::string heroState;
    bool heroWasAlive = false;
    int deaths = 0;
    int respawnCounterFrames = 0;
    int killsSeen = 0;
    int killFrames = 0;
    int killFramesWithLine = 0;
    float maxProgressGap = 0.0f;
    float maxProgress = 0.0f;
    std::vector<std::int32_t> damageThisFrame;
    int damageFrames = 0;
    int damageFramesWithNumbers = 0;
};

TEST_F(SampleBattle, SixtySecondsSteeredThroughTheButtons) {
    // The match starts by itself; the hero of player 0 registers and its layout comes up.
    for (int i = 0; i < 120 && battleUI->currentActorLayout.get() == nullptr; ++i) Step();
    Actor* hero = GameManager::GetPlayerActor(kLocalPlayer);
    ASSERT_NE(hero, nullptr);
    ASSERT_EQ(battleUI->actor.get(), hero);
    ASSERT_NE(battleUI->currentActorLayout.get(), nullptr) << "a layout for " << hero->ActorName();
    EXPECT_EQ(battleUI->currentActorLayout->name(), hero->ActorName());
    EXPECT_FALSE(GameManager::IsPlayerAIActive(kLocalPlayer)) << "player 0 is no bot";
    // Asks the UI tree what lies under the stick's centre. If another element covered it, the
    // gestures below would never reach the button.
    const std::string path = TestPointer::hit_test(TestPointer::screen_point(*button("Move")));
    EXPECT_NE(path.find(hero->ActorName() + "/Move"), std::string::npos) << path;

    const auto* stream = MTLS::FrameStream<InputCommand>::derivedInstance();
    ASSERT_NE(stream, nullptr);
    // Commands already in the stream are left out of the count, which starts at this index.
    const std::size_t commandsBefore = stream->GetCommandList().size();
    const std::int32_t startFrame = LogicTime::logicFrame();
    const int rate = LogicTime::logicTickRate;
    float travelled = 0.0f;

    // Each second: steer for 20 frames, tap attack; every third second a skill (0, 1, 2 in turn),
    // every tenth second the ultimate. Steering heads out towards the middle in a zig-zag.
    const Vector2 dirs[] = {{1, 0}, {1, 0.6f}, {1, -0.6f}, {0, 1}, {-0.4f, -1}};
    int skill = 0;
    // The loop ends by logic time and not by rounds. A round takes 27 frames (22 for steering, 2
    // for the attack, 3 idle) and 2 more for each skill or ultimate tap, so the last round may run
    // past the minute.
    while (LogicTime::logicFrame() - startFrame < kSeconds * rate) {
        const int second = (LogicTime::logicFrame() - startFrame) / rate;
        const engine::Vector3 before = GameManager::GetPlayerActor(kLocalPlayer)->logicTransform->position();
        // Normalised, so each push is 70 px long whatever the direction; (1, 0.6) alone would be
        // about 1.17 times as long.
        Steer(dirs[second % 5].normalized(), 70.0f, 20);
        const engine::Vector3 after = GameManager::GetPlayerActor(kLocalPlayer)->logicTransform->position();
        // Adds the straight distance between the start and the end of each push, so turns within a
        // push do not lengthen it.
        travelled += (after - before).magnitude();
        Tap(button("Attack"), 1);
        ++gestures["attack"];
        if (second % 3 == 0) {
            Tap(button("Skill" + std::to_string(skill)), 2);
            // The number in the key is the skill tapped, to be compared with the index the command
            // carries.
            ++gestures["skill" + std::to_string(skill)];
            // Moves on only when a skill was tapped, so the taps go 0, 1, 2, 0 in turn.
            skill = (skill + 1) % 3;
        }
        if (second % 10 == 9) {
            Tap(button("Ultra"), 3);
            ++gestures["ultra"];
        }
        Frames(3);
    }

    // The commands arrived: every gesture is in the stream as player 0's, and nothing else is.
    const auto commands = stream->GetCommandList();
    // Built with the same keys as gestures, so the two maps can be compared as a whole.
    std::map<std::string, int> pressed;
    int drags = 0, others = 0;
    for (std::size_t i = commandsBefore; i < commands.size(); ++i) {
        const auto& c = commands[i];
        // The bots write into the same stream.
        if (c.playerId != kLocalPlayer) continue;
        const InputCommand& cmd = c.data;
        if (cmd.cmd == Kind::Drag && cmd.btn == Button::Move) ++drags;
        // Releases and other kinds are left out: one press stands for one gesture.
        if (cmd.cmd != Kind::Press) continue;
        switch (cmd.btn) {
            case Button::Move:
                ++pressed["stick"];
                break;
            case Button::Attack:
                ++pressed["attack"];
                break;
            case Button::Skill:
                // The index comes from the command itself, so a tap that arrived as another skill
                // ends up under another key and fails the comparison.
                ++pressed["skill" + std::to_string(cmd.index)];
                break;
            case Button::Ultra:
                ++pressed["ultra"];
                break;
            default:
                ++others;
        }
    }
    // Equal maps mean the same keys and the same counts, so a lost press and a doubled one both
    // fail. The comparison comes before gestures["stick"] is read below, as that access would add
    // a missing key.
    EXPECT_EQ(pressed, gestures) << "one press per tap or stick gesture, of the button tapped";
    EXPECT_EQ(others, 0);
    // Four moves to new positions per push set the lower bound; the frames in which the pointer
    // rests need not send a drag.
    EXPECT_GE(drags, gestures["stick"] * 4) << "the stick's moves arrived as drags";
    EXPECT_GT(gestures["stick"], 40);

    // The hero followed them.
    EXPECT_GT(travelled, 10.0f) << "the stick moved the hero";
    EXPECT_GT(entered["attack"], 0) << "attack taps reached the hero's machine";
    EXPECT_GT(entered["skill"], 0) << "skill taps reached the hero's machine";

    // The read-outs follow the match.
    const int shownSeconds = static_cast<int>(LogicTime::logicTime());
    EXPECT_EQ(clock->minText->text(), TwoDigits(shownSeconds / 60));
    EXPECT_EQ(clock->secondText->text(), TwoDigits(shownSeconds % 60));
    const GameVT* vt = GameVT::instance();
    ASSERT_NE(vt, nullptr);
    // The text holds score and bucket, such as "57/25". Only the part before the slash is
    // compared; without a slash, the whole text is.
    EXPECT_EQ(team1Score->scoreText->text().substr(0, team1Score->scoreText->text().find('/')),
              std::to_string(static_cast<int>(vt->team1Score)));
    EXPECT_EQ(team2Score->scoreText->text().substr(0, team2Score->scoreText->text().find('/')),
              std::to_string(static_cast<int>(vt->team2Score)));
    EXPECT_EQ(killFramesWithLine, killFrames) << "every kill put a line in the feed";
    EXPECT_GT(killFrames, 0) << "seed 1 has kills in its first minute";
    EXPECT_GT(damageFrames, 0) << "hits in the first minute";
    EXPECT_EQ(damageFramesWithNumbers, damageFrames) << "every hit showed its number over the actor";
    // Whether the hero falls depends on the battle, so the counter is checked only if a death was
    // seen.
    if (deaths > 0) {
        EXPECT_GT(respawnCounterFrames, 0) << "the respawn counter ran while the hero was down";
    }
    EXPECT_LE(maxProgressGap, 1e-4f) << "the capture widgets show their points' progress";
    for (std::size_t i = 0; i < pointWidgets.size(); ++i) {
        ControlPointInfoUI* widget = pointWidgets[i];
        EXPECT_TRUE(widget->node().activeInHierarchy());
        // The widget is asked which sprite belongs to the level point's owner, so the test does
        // not repeat its choice of sprites for own, enemy and neutral.
        EXPECT_EQ(widget->controlTeamImage->sprite(), widget->GetTeamSprite(levelPoints[i]->controlTeam))
            << "point " << i << " shows its owner";
    }
}

// The heads along the top: five per team in seat order, each the seat's hero face, greyed while
// the hero is down; the ultimate's readiness only on the own team's heads.
TEST_F(SampleBattle, HeadsShowEveryTeamsSeatsAndTheirState) {
    // Half a minute of battle lets health and states differ between seats before the heads are
    // read.
    Play(30);
    for (const LogicUnitTeam team : {LogicUnitTeam::Team1, LogicUnitTeam::Team2}) {
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(std::string(battle::TeamName(team)) + " seat " + std::to_string(i));
            Node* head =
                Find(canvas, std::string("Heads/") + battle::TeamName(team) + "/Player" + std::to_string(i));
            ASSERT_NE(head, nullptr);
            const auto* info = head->GetComponent<PlayerInfoUI>();
            EXPECT_TRUE(head->activeSelf()) << "shown from the match start";
            // Seat and team give the player's id, and the id gives the actor. The head at the same
            // seat number has to show this actor.
            const Actor* actor = GameManager::GetPlayerActor(GameManager::GetPlayerId(team, i));
            ASSERT_NE(actor, nullptr);
            const auto* face = info->faceIconImage.get();
            const std::string icon =
                "UIRes/Actor/" + actor->ActorName() + "/01/" + actor->ActorName() + "_TiltIcon_01";
            EXPECT_EQ(face->texture(), ui::AssetStore::LoadTexture(icon)) << "the hero's authored face";
            // Health decides the colour, and the test reads it after the last step, so head and
            // actor are compared at the same moment.
            EXPECT_EQ(face->color(), actor->hp() != 0 ? info->aliveColor : info->deadColor);
            // Only enemy heads have a fixed expectation. On the own team the icon may be on or
            // off, so nothing is asserted there.
            if (team != GameManager::playerTeam()) {
                EXPECT_FALSE(info->skillReadyIcon->activeSelf());
            }
        }
    }
}

// The scoreboard: hidden until the status button, then each team's seats with their records, the
// own team's rows marked; its close button hides it again.
TEST_F(SampleBattle, TheScoreboardOpensOnTheStatusButtonWithEverySeatsRecord) {
    Node* board = Find(canvas, "StatusPanel");
    ASSERT_NE(board, nullptr);
    // Time for kills to happen, so that the records compared below need not all be zero.
    Play(30);
    EXPECT_FALSE(board->activeSelf()) << "hidden until asked for";
    // The tap runs two steps, which are enough to open the board. No step follows until the rows
    // are checked, so the texts and the records belong to the same moment.
    Tap(Find(canvas, "StatusButton"), 4);
    ASSERT_TRUE(board->activeSelf());
    const PlayerScoreManager* scores = PlayerScoreManager::instance();
    ASSERT_NE(scores, nullptr);
    int kills = 0;
    for (const auto& [side, team] :
         {std::pair{"LeftTeam", LogicUnitTeam::Team1}, std::pair{"RightTeam", LogicUnitTeam::Team2}}) {
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(std::string(side) + " row " + std::to_string(i));
            const auto* row = Find(board, std::string(side) + "/Player" + std::to_string(i))
                                  ->GetComponent<GameStatusPlayerPanel>();
            const std::int32_t id = GameManager::GetPlayerId(team, i);
            // GetPlayerScore is not a const method, while the manager is held here through a const
            // pointer; the cast is there only for this call.
            const PlayerScoreData* record = const_cast<PlayerScoreManager*>(scores)->GetPlayerScore(id);
            ASSERT_NE(record, nullptr);
            EXPECT_TRUE(row->node().activeSelf());
            EXPECT_EQ(row->playerName->text(), GameManager::GetPlayerInfo(id)->playerName);
            EXPECT_EQ(row->killNum->text(), std::to_string(record->kill));
            EXPECT_EQ(row->deadNum->text(), std::to_string(record->death));
            EXPECT_EQ(row->assistNum->text(), std::to_string(record->assist));
            EXPECT_EQ(row->selfBg->node().activeSelf(), team == GameManager::playerTeam());
            EXPECT_NE(row->playerIcon->texture(), nullptr) << "the hero's face";
            kills += record->kill;
        }
    }
    // Every kill has to belong to one of the ten seats: the rows' kills add up to the two team
    // totals.
    EXPECT_EQ(kills, scores->team1TotalKill + scores->team2TotalKill);
    const auto* panel = board->GetComponent<BattleStatusInfoPanel>();
    EXPECT_EQ(panel->team1Title->sprite(), panel->friendlyTitleSprite.get()) << "player 0 plays Team1";
    EXPECT_EQ(panel->team2Title->sprite(), panel->hostileTitleSprite.get());
    Tap(Find(board, "Close"), 4);
    EXPECT_FALSE(board->activeSelf());
}

// The shop through its buttons: opened by its toggle button, a category chosen, an offer selected
// and bought; the purchase arrives as player 0's equip command, and once the command has run, the
// first slot shows the item. Five slots are shown, the sixth authored one stays hidden.
TEST_F(SampleBattle, AnOfferBoughtThroughTheShopsButtonsLandsInTheFirstSlot) {
    // The shop needs the hero's layout to be up; one second is enough for that here.
    Play(1);
    Node* shopNode = Find(canvas, "Shop");
    ASSERT_NE(shopNode, nullptr);
    auto* shop = shopNode->GetComponent<EquipMenuUI>();
    EXPECT_FALSE(Find(shopNode, "Categories")->activeSelf()) << "closed until asked for";
    Tap(Find(shopNode, "ShopButton"), 5);
    ASSERT_TRUE(shop->display());
    EXPECT_TRUE(Find(shopNode, "ShopButton/Pressed")->activeSelf());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Find(shopNode, "Equipped/Slot" + std::to_string(i))->activeSelf(), i < 5) << "slot " << i;

    Tap(Find(shopNode, "Categories/Defense"), 5);
    ASSERT_TRUE(Find(shopNode, "Items")->activeSelf());
    Node* item = Find(shopNode, "Items/Item0");
    ASSERT_TRUE(item->activeSelf()) << "the category lists its offers";
    auto* entry = item->GetComponent<EquipItemButtonUI>();
    // The entry carries the offer's position in the readings. The shop, the command and the
    // equipped slot all use this same number.
    const std::int32_t index = entry->uiData;
    // Taken as a copy, because the steps below refresh the readings while the price and icon are
    // still needed.
    const hud::EquipOffer offer = hud::Readings().equip.offers.at(static_cast<std::size_t>(index));
    EXPECT_EQ(offer.category, hud::EquipCategory::Defense);
    EXPECT_EQ(entry->priceLabel->text(), std::to_string(offer.cost));
    // Waits at most 60 s of game time for the money and does not wait at all if there is already
    // enough.
    for (int i = 0; i < 60 * LogicTime::logicTickRate && hud::Readings().pp < offer.cost; ++i) Step();
    ASSERT_GE(hud::Readings().pp, offer.cost) << "player 0 earns the price";

    // Selecting comes before buying: the buy button lies under the entry's Select group, which
    // only a selected entry shows.
    Tap(item, 5);
    EXPECT_EQ(shop->selected(), shop->DataOf(index)) << "selected";
    EXPECT_EQ(entry->selectGroup->alpha(), 1.0f) << "its buy controls shown";
    const auto* stream = MTLS::FrameStream<InputCommand>::derivedInstance();
    // Taken after the selecting tap, so the list below holds only what the buy tap sent.
    const std::size_t before = stream->GetCommandList().size();
    Tap(Find(item, "Select/Buy"), 5);
    const auto commands = stream->GetCommandList();
    std::vector<InputCommand> mine;
    for (std::size_t i = before; i < commands.size(); ++i)
        if (commands[i].playerId == kLocalPlayer) mine.push_back(commands[i].data);
    // Exactly one command may arrive; -1 as the slot leaves the choice open.
    EXPECT_EQ(mine, std::vector<InputCommand>{InputCommand::Equip(index, -1)})
        << "the manager picks the slot";

    auto* slot = Find(shopNode, "Equipped/Slot0")->GetComponent<EquippedItemButtonUI>();
    // The purchase is a command in the stream and takes effect only when a later tick runs it. The
    // wait ends as soon as the slot holds the offer, after 30 steps at the latest.
    for (int i = 0; i < 30 && slot->uiData != index; ++i) Step();
    EXPECT_EQ(slot->uiData, index) << "the equipment event refreshed the slots";
    const ui::RawImage* icon = slot->equipIcon->icon.get();
    EXPECT_TRUE(icon->node().activeInHierarchy());
    EXPECT_EQ(icon->texture(), hud::LoadEquipIcon(offer.icon));
    // Checks the battle's own data as well as the widget, so a slot that merely looks filled does
    // not pass.
    EXPECT_EQ(hud::Readings().equip.slots.at(0), index) << "the battle holds it in that slot";

    // The button that opened the shop also closes it, and the open item list has to go with it.
    Tap(Find(shopNode, "ShopButton"), 5);
    EXPECT_FALSE(shop->display());
    EXPECT_FALSE(Find(shopNode, "Items")->activeSelf());
}

}  // namespace
