// The match manager's state report: the 44-byte unit records that clients exchange, their
// comparison when the server announces a desync, and the state hash and dump beside them.
#include <map>
#include <set>
#include <span>
#include <string>

#include "actionplayer/state.h"
#include "core/logic_transform.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/node.h"
#include "match/game_manager.h"
#include "match/net_util.h"
#include "units/actor.h"
#include "units/building.h"
#include "variables/cast_cache.h"

namespace {

// A part the unit lacks leaves its fields at the record's defaults; hp, for example, is filled in
// for actors only.
UnitReportData ReportOf(const LogicUnit& unit) {
    UnitReportData record;
    record.id = unit.id;
    if (const LogicTransform* pose = unit.logicTransform.get()) {
        record.pos = pose->position();
        record.rot = pose->plainRotation();
    }
    if (const auto* actor = variables::CachedDynamicCast<const Actor>(&unit)) record.hp = actor->hp();
    if (const GPBody* body = unit.GPBody.get()) record.velocity = body->linearVelocity();
    if (const ActionPlayer::State* state = unit.currentState()) {
        record.stateIndex = state->index();
        record.stateTime = state->stateTime();
    }
    return record;
}

/// The compared fields in which two records of one unit differ ("Pos, State").
std::string DifferingFields(const UnitReportData& a, const UnitReportData& b) {
    // Compared with a squared distance, so it amounts to about 0.00001 units. Positions 0.001
    // apart give 0.000001 and count as different. Rotation, state index and state time must match
    // exactly.
    constexpr float kClose = 9.99999944e-11f;
    auto far = [](const engine::Vector3& x, const engine::Vector3& y) {
        const engine::Vector3 d(x.x - y.x, x.y - y.y, x.z - y.z);
        return d.x * d.x + d.y * d.y + d.z * d.z >= kClose;
    };
    std::string fields;
    auto add = [&fields](const char* name) { fields += fields.empty() ? name : std::string(", ") + name; };
    if (far(a.pos, b.pos)) add("Pos");
    if (a.rot != b.rot) add("Rot");
    if (far(a.velocity, b.velocity)) add("Vel");
    if (a.stateIndex != b.stateIndex) add("State");
    if (a.stateTime != b.stateTime) add("StateTime");
    return fields;
}

}  // namespace

std::vector<std::uint8_t> GameManager::GetReportDataInternal() {
    constexpr std::int32_t kSize = NetUtil::ByteArraySize<UnitReportData>();
    std::vector<std::uint8_t> report;
    // An upper bound, since the walk below skips null references and breakable walls.
    report.reserve(static_cast<std::size_t>(m_unitIndex.Count()) * kSize);
    m_unitIndex.ForEach([&report](std::uint16_t, const engine::Ref<LogicUnit>& ref) {
        const LogicUnit* unit = ref.get();
        if (unit == nullptr || variables::CachedDynamicCast<const BreakableWall>(unit) != nullptr) return;
        // The offset is taken before the buffer grows, and the span is made after it, so that the
        // span covers the new record. The third record, for example, starts at byte 88 and brings
        // the size to 132.
        const std::size_t at = report.size();
        report.resize(at + kSize);
        NetUtil::ToBytes(ReportOf(*unit), std::span<std::uint8_t>(report), static_cast<std::int32_t>(at));
    });
    return report;
}

// Works in two passes: it decodes each client's bytes into a map by unit id, then compares unit by
// unit. A client's position in gameDatas is the client number in the log lines. Units on which all
// clients agree print nothing.
void GameManager::PrintGameReportData(const std::vector<std::vector<std::uint8_t>>& gameDatas) {
    constexpr std::int32_t kSize = NetUtil::ByteArraySize<UnitReportData>();
    std::vector<std::map<std::int32_t, UnitReportData>> reports(gameDatas.size());  // looked up only
    std::vector<std::int32_t> ids;  // in the order of first appearance
    std::set<std::int32_t> seen;
    for (std::size_t client = 0; client < gameDatas.size(); ++client) {
        // With 44-byte records, a 100-byte report yields those at 0 and 44; the next would end at
        // 132, past the data.
        const std::span<const std::uint8_t> bytes(gameDatas[client]);
        // Trailing bytes short of a whole record are ignored.
        for (std::size_t at = 0; at + kSize <= bytes.size(); at += kSize) {
            const auto record = NetUtil::ToObj<UnitReportData>(bytes, static_cast<std::int32_t>(at));
            // If one report repeats an id, its last record wins.
            reports[client][record.id] = record;
            // insert reports true only for an id not met before, so each id is listed once even
            // though several clients send it.
            if (seen.insert(record.id).second) ids.push_back(record.id);
        }
    }
    for (std::int32_t id : ids) {
        // Points into one of the maps, which stay unchanged after the decoding pass. Every id came
        // from some report, so a reference is found by the end of the loop.
        const UnitReportData* reference = nullptr;
        bool disagree = false;
        for (const auto& report : reports) {
            auto it = report.find(id);
            if (it == report.end()) {
                // A client without the unit counts as a disagreement even when all the others hold
                // equal records.
                disagree = true;
                continue;
            }
            if (reference == nullptr) {
                reference = &it->second;
            } else if (it->second != *reference) {
                disagree = true;
            }
        }
        if (!disagree) continue;
        // The first client that has the unit is the reference; every other one that differs is named
        // with its fields (a warning beside the error lines of each client's record).
        std::size_t referenceClient = 0;
        while (referenceClient < reports.size() && reports[referenceClient].count(id) == 0) ++referenceClient;
        // Clients before the reference lack the unit, so the search starts after it. If client 0
        // lacks unit 7 and clients 1 and 2 differ, the warning names client 2 against client 1.
        for (std::size_t client = referenceClient + 1; client < reports.size(); ++client) {
            auto it = reports[client].find(id);
            if (it == reports[client].end() || it->second == *reference) continue;
            engine::Debug::LogWarning(
                engine::Format("Desync: unit {0} of client {1} differs from client {2} in {3}", id, client,
                               referenceClient, DifferingFields(*reference, it->second)));
        }
        // Clients that match the reference are printed too, so the values can be read side by
        // side. In the example above, client 0 gets the NULL line and clients 1 and 2 get full
        // records.
        for (std::size_t client = 0; client < reports.size(); ++client) {
            auto it = reports[client].find(id);
            if (it == reports[client].end()) {
                engine::Debug::LogError(engine::Format("Client {0}: id {1} NULL", client, id));
                continue;
            }
            const UnitReportData& r = it->second;
            engine::Debug::LogError(
                engine::Format("Client {0}: id: {1} Pos: {2} Rot: {3} Vel: {4} State: {5} StateTime: {6}",
                               client, id, r.pos, r.rot, r.velocity, r.stateIndex, r.stateTime));
        }
    }
}

// The single walk behind both the hash and the dump, so the two cover the same units in the same
// order. Unlike the report records, it includes breakable walls. BeginUnit goes first to mark
// whose state follows.
void GameManager::WalkUnits(StateVisitor& state) const {
    m_unitIndex.ForEach([&](std::uint16_t id, const engine::Ref<LogicUnit>& ref) {
        LogicUnit* unit = ref.get();
        if (unit == nullptr) return;
        state.BeginUnit(id, unit->node().name());
        unit->VisitSimulatedState(state);
    });
}

std::uint64_t GameManager::GetStateHash() const {
    StateVisitor state;
    WalkUnits(state);
    return state.hash();
}

StateDump GameManager::GetStateDump() const {
    StateDump dump;
    // The visitor is given the dump's address, so the dump is declared first and outlives it.
    StateVisitor state(&dump);
    WalkUnits(state);
    return dump;
}
