/*
 * Keeps one set of battle readings for the whole HUD and refills it lazily. The first read in a
 * frame runs the source, and later reads share that result until the frame count moves on or a
 * refresh is asked for.
 */
#include "ui/battle/battle_readings.h"

#include "engine/time.h"

namespace hud {

namespace {

struct State {
    BattleReadings readings;
    std::function<void(BattleReadings&)> source = FillReadingsFromBattle;
    int filledFrame = -1;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

UnitFlags BattleReadings::FlagsOf(const LogicUnit* unit) const {
    auto it = units.find(unit);
    return it != units.end() ? it->second : UnitFlags{};
}

ItemState BattleReadings::ItemOf(std::int32_t index) const {
    auto it = items.find(index);
    return it != items.end() ? it->second : ItemState{};
}

PointState BattleReadings::PointOf(const LogicBehaviour* point) const {
    auto it = points.find(point);
    return it != points.end() ? it->second : PointState{};
}

const BattleReadings& Readings() {
    State& s = state();
    if (s.source && s.filledFrame != engine::Time::frameCount()) {
        // The frame is marked before the source runs, so a source that itself calls Readings()
        // gets the partly filled set instead of recursing.
        s.filledFrame = engine::Time::frameCount();
        s.source(s.readings);
    }
    return s.readings;
}

void RefreshReadings() {
    // The old values stay in place; only the next Readings() call replaces them.
    state().filledFrame = -1;
}

BattleReadings& MutableReadings() {
    return state().readings;
}

void SetReadingsSource(std::function<void(BattleReadings&)> source) {
    state().source = std::move(source);
    state().filledFrame = -1;
}

}  // namespace hud
