/*
 * Gathers the state of the battle rules under one unit. Capture points enter and leave two lists
 * through Register and Unregister; when the unit is visited, Visit walks the rule singletons that
 * exist and then both lists, giving each its own named block. The lists hold references, not
 * ownership, so a destroyed point reads as null and is skipped.
 */
#include "modes/mode_state.h"

#include <algorithm>
#include <string>

#include "engine/ref.h"
#include "engine/type_registry.h"
#include "modes/control_point.h"
#include "modes/critical_time.h"
#include "modes/dp_control_point.h"
#include "modes/player_pp_manager.h"
#include "modes/player_respawn.h"
#include "modes/player_score_manager.h"
#include "modes/res_load_game_mode.h"
#include "modes/single_point_game_mode.h"

FRAY_REGISTER_TYPE(ModeStateUnit, "ModeStateUnit", "Modes/ModeStateUnit");

namespace {

// Points in the order they joined the tick, which is the same on every client.
struct Points {
    std::vector<engine::Ref<ControlPoint>> single;
    std::vector<engine::Ref<DPControlPoint>> twoBar;
};

// Built on first use and kept for the life of the process, so entries go away only through Add and
// Remove.
Points& points() {
    static Points p;
    return p;
}

// Dead entries are swept out first without disturbing the order of the rest. A point registered
// twice keeps its first place.
template <class T>
void Add(std::vector<engine::Ref<T>>& list, T* point) {
    std::erase_if(list, [](const engine::Ref<T>& ref) { return ref.get() == nullptr; });
    if (std::find(list.begin(), list.end(), point) == list.end()) list.emplace_back(point);
}

// Sweeps dead entries as well, and does nothing for a point that never joined.
template <class T>
void Remove(std::vector<engine::Ref<T>>& list, T* point) {
    std::erase_if(list,
                  [point](const engine::Ref<T>& ref) { return ref.get() == nullptr || ref.get() == point; });
}

}  // namespace

namespace ModeState {

void Register(ControlPoint* point) {
    Add(points().single, point);
}
void Register(DPControlPoint* point) {
    Add(points().twoBar, point);
}
void Unregister(ControlPoint* point) {
    Remove(points().single, point);
}
void Unregister(DPControlPoint* point) {
    Remove(points().twoBar, point);
}

void Visit(engine::FieldVisitor& v) {
    // Leave is called only when Enter returned true. A singleton that does not exist adds no block
    // at all, rather than an empty one.
    if (CriticalTime* critical = CriticalTime::instance(); critical != nullptr && v.Enter("CriticalTime")) {
        critical->VisitSimulatedState(v);
        v.Leave();
    }
    if (ResLoadGameMode* mode = ResLoadGameMode::instance(); mode != nullptr && v.Enter("ResLoadGameMode")) {
        mode->VisitSimulatedState(v);
        v.Leave();
    }
    if (SinglePointGameMode* mode = SinglePointGameMode::instance();
        mode != nullptr && v.Enter("SinglePointGameMode")) {
        mode->VisitSimulatedState(v);
        v.Leave();
    }
    if (PlayerScoreManager* scores = PlayerScoreManager::instance();
        scores != nullptr && v.Enter("PlayerScoreManager")) {
        scores->VisitSimulatedState(v);
        v.Leave();
    }
    if (PlayerPPManager* pp = PlayerPPManager::instance(); pp != nullptr && v.Enter("PlayerPPManager")) {
        pp->VisitSimulatedState(v);
        v.Leave();
    }
    if (PlayerRespawnManager* respawn = PlayerRespawnManager::instance();
        respawn != nullptr && v.Enter("PlayerRespawnManager")) {
        respawn->VisitSimulatedState(v);
        v.Leave();
    }
    std::size_t index = 0;
    for (const auto& ref : points().single) {
        ControlPoint* point = ref.get();
        if (point == nullptr) continue;
        // The index counts live points only, so dead entries leave no gap in the names. It
        // advances even when the visitor declines the block, which keeps each point's name
        // independent of that choice.
        if (v.Enter("ControlPoint[" + std::to_string(index++) + "]")) {
            point->VisitSimulatedState(v);
            v.Leave();
        }
    }
    // Two-bar points are numbered from 0 again; the prefix keeps their names apart.
    index = 0;
    for (const auto& ref : points().twoBar) {
        DPControlPoint* point = ref.get();
        if (point == nullptr) continue;
        if (v.Enter("DPControlPoint[" + std::to_string(index++) + "]")) {
            point->VisitSimulatedState(v);
            v.Leave();
        }
    }
}

}  // namespace ModeState

// The unit's own state comes before that of the rules.
void ModeStateUnit::VisitSimulatedState(engine::FieldVisitor& v) {
    LogicUnit::VisitSimulatedState(v);
    ModeState::Visit(v);
}
