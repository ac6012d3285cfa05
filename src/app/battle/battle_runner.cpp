/*
 * Runs one bot battle on the engine's process-wide state and gathers its figures. Load has to
 * succeed first; then the caller repeats Step until it returns false, may read Live in between,
 * and ends with Finish. Step lets Observe compare actors, equipment and the load point with what
 * it saw a frame earlier, because respawns, purchases, loads and skill uses are derived from
 * changes. Finish joins those counts with the score and PP managers' records. Scenes, clock and
 * random state are shared, so two battles must not overlap.
 */
#include "app/battle/battle_runner.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

#include "core/logic_time.h"
#include "engine/file_io.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "match/game_manager.h"
#include "match/game_recorder.h"
#include "match/replay_data.h"
#include "modes/dp_control_point.h"
#include "modes/player_pp_manager.h"
#include "modes/player_score_manager.h"
#include "modes/res_load_game_mode.h"
#include "modes/single_point_game_mode.h"
#include "units/actor.h"
#include "units/actor_equip_manager.h"
#include "units/hero_catalogue.h"
#include "variables/game_vt.h"

namespace battle {
namespace {

/// The scene that holds the local stream and the command executor.
constexpr const char* kLocalScene = "LocalGame";
/// Rendered frames without a logic tick after which a battle counts as stuck.
constexpr std::int32_t kStallFrames = 300;

/// The skill a state of the actor stands for, or nullptr.
const char* SkillOfState(const Actor& actor, const std::string& state) {
    // The empty name is ruled out first because it could equal a skill field the actor leaves
    // empty and be counted as a use.
    if (state.empty()) return nullptr;
    if (state == actor.State_Attack) return "attack";
    if (state == actor.State_Skill0) return "skill0";
    if (state == actor.State_Skill1) return "skill1";
    if (state == actor.State_Skill2) return "skill2";
    if (state == actor.State_Ultra) return "ultra";
    return nullptr;
}

// The strict comparison keeps the earlier row on a tie: scores 3, 7, 7 pick the second row. An
// empty list gives -1.
std::int32_t FirstHighestScore(const std::vector<PlayerRow>& rows) {
    std::int32_t best = rows.empty() ? -1 : rows.front().id;
    float score = rows.empty() ? 0.0f : rows.front().score;
    for (const PlayerRow& row : rows)
        if (row.score > score) {
            score = row.score;
            best = row.id;
        }
    return best;
}

}  // namespace

const char* TeamName(LogicUnitTeam team) {
    switch (team) {
        case LogicUnitTeam::Team1:
            return "Team1";
        case LogicUnitTeam::Team2:
            return "Team2";
        default:
            return "none";
    }
}

BattleRunner::BattleRunner(BattleOptions options) : m_options(std::move(options)) {}

BattleRunner::~BattleRunner() {
    // Unloads every scene: the match and its listeners go before the next battle of the process.
    engine::PlayerLoop::Reset();
}

void BattleRunner::Load() {
    // Clock and random state are set before the level loads, so whatever draws on them while the
    // scene starts up already sees the manual clock and the seed.
    engine::Time::UseManualClock(true);
    engine::Random::InitState(m_options.seed);
    // One logic tick per rendered frame: the bots decide once per frame, as on a client.
    MTLS::GameManager::unpacedTicksPerFrame = 1;
    try {
        engine::SceneManager::LoadScene(m_options.level);
    } catch (const std::exception& e) {
        throw BattleSetupError("cannot load level '" + m_options.level + "': " + e.what());
    }
    GameManager* manager = GameManager::gm();
    if (manager == nullptr) throw BattleSetupError("level '" + m_options.level + "' has no match manager");
    manager->m_randomSeed = m_options.seed;
    // Seats are cut down before the hero check, so a hero in a dropped seat cannot stop the
    // battle.
    ApplyPlayerCount();
    CheckHeroes();
    try {
        engine::SceneManager::LoadScene(kLocalScene, engine::LoadSceneMode::Additive);
    } catch (const std::exception& e) {
        throw BattleSetupError(std::string("cannot load scene '") + kLocalScene + "': " + e.what());
    }
    const std::int32_t rate = manager->m_logicThreadFps > 0 ? manager->m_logicThreadFps : 30;
    // Minutes become logic frames, with any fraction cut off: 30 minutes at 30 frames a second is
    // 30 * 60 * 30 = 54000.
    m_frameCap = static_cast<std::int32_t>(m_options.maxMinutes * 60.0 * rate);
    // The replay file carries the state reports, so that `fray replay --verify` checks it.
    if (!m_options.replayPath.empty()) GameRecorder::RecordReports(false);
    m_director.Attach();
    m_watch.assign(manager->playerInfos.size(), Watch{});
    m_respawns.assign(manager->playerInfos.size(), 0);
    m_purchases.assign(manager->playerInfos.size(), 0);
    // Timing starts after loading, so load time counts neither as wall time nor in pacing. The
    // loaded flag comes last: if anything above throws, Step keeps returning false.
    m_start = std::chrono::steady_clock::now();
    m_loaded = true;
}

void BattleRunner::ApplyPlayerCount() {
    GameManager& manager = *GameManager::gm();
    const auto count = static_cast<std::size_t>(m_options.players);
    if (manager.playerInfos.size() < count)
        throw BattleSetupError("level '" + m_options.level + "' has seats for " +
                               std::to_string(manager.playerInfos.size()) + " players, not " +
                               std::to_string(count));
    // Keep the first seats of each team: Team1 gets the odd player.
    std::vector<PlayerInfo> team1, team2;
    for (const PlayerInfo& player : manager.playerInfos)
        (player.team == LogicUnitTeam::Team2 ? team2 : team1).push_back(player);
    // Team1 takes half rounded up and Team2 the rest: 7 players give (7 + 1) / 2 = 4 and 3. If
    // Team1 has only 3 seats, Team2 may fill 4.
    const std::size_t want1 = std::min(team1.size(), (count + 1) / 2);
    const std::size_t want2 = std::min(team2.size(), count - want1);
    std::vector<PlayerInfo> kept(team1.begin(), team1.begin() + static_cast<std::ptrdiff_t>(want1));
    kept.insert(kept.end(), team2.begin(), team2.begin() + static_cast<std::ptrdiff_t>(want2));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // Ids are renumbered to match positions in the list; Observe and Finish rely on this when
        // they index the watch, respawn and purchase lists.
        kept[i].id = static_cast<std::int32_t>(i);
        kept[i].aiEnabled = true;
    }
    manager.playerInfos = std::move(kept);
    manager.m_playerId = 0;
    manager.SetPlayerTeam(manager.playerInfos.front().team);
}

// Looks up every kept player's record and prefab in advance, so a missing hero ends in a one-line
// BattleSetupError before the first frame.
void BattleRunner::CheckHeroes() {
    for (const PlayerInfo& player : GameManager::gm()->playerInfos) {
        const std::int32_t id = player.playerData.actorId;
        const ActorInfoSO* info = nullptr;
        try {
            info = ActorInfoCatalog::GetActorInfo(id);
        } catch (const std::exception& e) {
            throw BattleSetupError("the hero records do not load: " + std::string(e.what()));
        }
        if (info == nullptr)
            throw BattleSetupError("player " + std::to_string(player.id) + " plays hero " +
                                   std::to_string(id) + ", which has no hero record");
        const std::string path =
            ActorInfoCatalog::GetLogicPrefabPath(info->actorName, player.playerData.actorSkinIndex);
        engine::Node* hero = nullptr;
        try {
            hero = engine::Resources::Load<engine::Node>(path);
        } catch (const std::exception& e) {
            throw BattleSetupError("hero '" + info->actorName + "' does not load: " + e.what());
        }
        if (hero == nullptr || hero->GetComponent<Actor>() == nullptr)
            throw BattleSetupError("hero '" + info->actorName + "' has no actor template at " + path);
    }
}

// Destinations are set before the frame runs, and Observe comes after it to see the outcome. The
// result is false before loading, after an interrupt, on a stall, once finish data exists, or at
// the frame cap.
bool BattleRunner::Step() {
    if (!m_loaded || m_interrupted) return false;
    m_director.Update();
    // The frame is exactly one tick long, 1/30 s at rate 30; the fallback avoids dividing by zero.
    const float delta =
        1.0f / static_cast<float>(LogicTime::logicTickRate > 0 ? LogicTime::logicTickRate : 30);
    engine::PlayerLoop::RunFrame(delta);
    m_engineSeconds += delta;
    Observe();
    if (m_options.realtime) Pace();
    const std::int32_t frame = LogicTime::logicFrame();
    // The logic frame may stand still for 300 rendered frames in a row; the 301st ends the battle,
    // so a match that stops ticking cannot loop forever. Any change resets the count.
    if (frame == m_lastFrame) {
        if (++m_stalledFrames > kStallFrames) return false;
    } else {
        m_stalledFrames = 0;
        m_lastFrame = frame;
    }
    if (GameManager::gm() == nullptr || GameManager::finishData() != nullptr) return false;
    return frame < m_frameCap;
}

void BattleRunner::Pace() {
    // The due time is measured from the start, not from the last frame, so sleep errors do not add
    // up and late frames are caught up. After 90 frames of 1/30 s it is 3 s past m_start.
    const auto due = m_start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(m_engineSeconds));
    std::this_thread::sleep_until(due);
}

// Polls once per frame, so a state entered and left again within the same frame goes uncounted.
void BattleRunner::Observe() {
    GameManager* manager = GameManager::gm();
    if (manager == nullptr) return;
    for (std::size_t i = 0; i < m_watch.size(); ++i) {
        Watch& watch = m_watch[i];
        const Actor* actor = manager->PlayerActor(static_cast<std::int32_t>(i));
        if (actor == nullptr) continue;
        // Going from not alive to alive is a birth; the first only sets bornOnce, and each later
        // one is a respawn.
        if (actor->alive && !watch.alive) {
            if (watch.bornOnce) ++m_respawns[i];
            watch.bornOnce = true;
        }
        watch.alive = actor->alive;
        static const std::string kNoState;
        const ::ActionPlayer::State* state = actor->currentState();
        const std::string& name = state != nullptr ? state->stateName() : kNoState;
        // Counting on a change of name means a skill held for 20 frames counts once. Players with
        // the same actorName share one entry.
        if (name != watch.state) {
            if (const char* skill = SkillOfState(*actor, name))
                ++m_skills[manager->playerInfos[i].actorName][skill];
            watch.state = name;
        }
    }
    if (const ActorEquipManager* equip = ActorEquipManager::instance()) {
        for (const auto& data : equip->actorEquipDatas) {
            if (data.playerId < 0 || static_cast<std::size_t>(data.playerId) >= m_watch.size()) continue;
            auto& slots = m_watch[static_cast<std::size_t>(data.playerId)].slots;
            // New slots start at -1, meaning empty. A slot going -1, 4, 4, 9, -1 counts two
            // purchases, at 4 and at 9.
            slots.resize(data.equipped.size(), -1);
            for (std::size_t s = 0; s < data.equipped.size(); ++s) {
                const std::int32_t index = data.equipped[s] ? data.equipped[s]->index : -1;
                if (index != slots[s] && index >= 0) ++m_purchases[static_cast<std::size_t>(data.playerId)];
                slots[s] = index;
            }
        }
    }
    // A load ends when a team takes the load point.
    if (const ResLoadGameMode* mode = ResLoadGameMode::instance()) {
        const DPControlPoint* load = mode->loadPoint.get();
        const LogicUnitTeam holder = load != nullptr ? load->controlTeam : LogicUnitTeam::Neutral;
        // Team1 holding over many frames is one load, while Team1, Neutral, Team1 is two, since
        // the remembered holder is updated on neutral frames too.
        if (holder != LogicUnitTeam::Neutral && holder != m_loadHolder) ++m_loads;
        m_loadHolder = holder;
    }
}

// Game time is logic frames over tick rate, so 900 frames at 30 are 30 s whatever the wall clock
// says. Scores prefer the resource mode, then the single-point mode, and stay 0 without either.
LiveFigures BattleRunner::Live() const {
    LiveFigures live;
    const std::int32_t rate = LogicTime::logicTickRate > 0 ? LogicTime::logicTickRate : 30;
    live.gameSeconds = static_cast<double>(LogicTime::logicFrame()) / rate;
    if (ResLoadGameMode::instance() != nullptr) {
        live.team1Score = ResLoadGameMode::team1Score();
        live.team2Score = ResLoadGameMode::team2Score();
    } else if (const SinglePointGameMode* mode = SinglePointGameMode::instance()) {
        live.team1Score = mode->team1Score;
        live.team2Score = mode->team2Score;
    }
    if (const PlayerScoreManager* scores = PlayerScoreManager::instance()) {
        live.team1Kills = scores->team1TotalKill;
        live.team2Kills = scores->team2TotalKill;
    }
    return live;
}

BattleResult BattleRunner::Finish() {
    BattleResult result;
    result.level = m_options.level;
    result.seed = m_options.seed;
    result.interrupted = m_interrupted;
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    result.final = Live();
    result.frames = LogicTime::logicFrame();
    GameManager* manager = GameManager::gm();
    if (manager == nullptr) return result;
    if (const GameFinishData* finish = GameManager::finishData()) result.winner = finish->winner;
    result.stateHash = manager->GetStateHash();
    PlayerScoreManager* scores = PlayerScoreManager::instance();
    const PlayerPPManager* pp = PlayerPPManager::instance();
    for (const PlayerInfo& player : manager->playerInfos) {
        PlayerRow row;
        row.id = player.id;
        row.name = player.playerName;
        row.hero = player.actorName;
        row.team = player.team;
        if (PlayerScoreData* s = scores != nullptr ? scores->GetPlayerScore(player.id) : nullptr) {
            row.kills = s->kill;
            row.deaths = s->death;
            row.assists = s->assist;
            row.damage = s->damageDelt;
            row.score = s->score;
        }
        if (pp != nullptr)
            for (const auto& data : pp->playerPPData)
                if (data.playerId == player.id) row.ppSpent = data.totalPPConsume;
        const auto index = static_cast<std::size_t>(player.id);
        if (index < m_purchases.size()) row.itemsBought = m_purchases[index];
        if (index < m_respawns.size()) row.respawns = m_respawns[index];
        result.kills += row.kills;
        result.respawns += row.respawns;
        result.purchases += row.itemsBought;
        result.players.push_back(std::move(row));
    }
    // The score manager's choice wins; a missing manager or a negative id falls back to the
    // highest score among the rows.
    result.bestPlayer = scores != nullptr && scores->bestPlayerId() >= 0 ? scores->bestPlayerId()
                                                                         : FirstHighestScore(result.players);
    // Take-overs of the single-bar points, and of the load point.
    result.captures = GameVT::instance()->pointTakeOver + m_loads;
    result.loads = m_loads;
    result.skillUses = m_skills;
    // The replay has to be captured while the match is still loaded, because the destructor
    // unloads it.
    if (!m_options.replayPath.empty()) {
        const std::optional<GameReplayData> replay = GameRecorder::Capture();
        if (!replay) throw std::runtime_error("no match to write as a replay");
        engine::WriteFileAtomically(m_options.replayPath, ReplayJson::Write(*replay));
        GameRecorder::StopRecordingReports();
    }
    return result;
}

}  // namespace battle
