// The resource-and-load mode as a script for the scheduler tests: the phase flag and the points
// with their state and bot spot nodes.
#pragma once

#include <vector>

#include "bots/res_load_ai_scheduler.h"
#include "engine/node.h"

namespace botstest {

/// The mode as a script: points with their state and spot nodes.
class FakeField : public bots::ResLoadField {
public:
    struct Place {
        bots::SchedulerPoint state;
        std::vector<engine::Node*> spots;
    };
    bool willOpenResPoint = false;
    std::vector<Place> resPoints;
    Place loadPoint;

    bool WillOpenResPoint() const override { return willOpenResPoint; }
    std::size_t ResPointCount() const override { return resPoints.size(); }
    bots::SchedulerPoint Point(std::int32_t key) const override {
        bots::SchedulerPoint p = Of(key).state;
        p.spotCount = Of(key).spots.size();
        return p;
    }
    engine::Node* Spot(std::int32_t key, std::size_t spot) const override {
        const auto& spots = Of(key).spots;
        return spot < spots.size() ? spots[spot] : nullptr;
    }
    /// Every resource point active and held by `team`, nobody pushing.
    void HoldAll(LogicUnitTeam team) {
        for (auto& p : resPoints) p.state = {true, true, team, LogicUnitTeam::Neutral, 0};
    }

private:
    const Place& Of(std::int32_t key) const {
        return key == bots::kLoadPointKey ? loadPoint : resPoints[static_cast<std::size_t>(key)];
    }
};

}  // namespace botstest
