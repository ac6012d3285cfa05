/*
 * Compares each state report of a running match with the one recorded for the same frame and
 * collects the differences. Attach subscribes Check to the driver's report event, and the
 * destructor unsubscribes it, as the event holds a pointer to this object.
 */
#include "match/replay_verifier.h"

#include "core/delegate.h"
#include "engine/format.h"

ReplayVerifier::ReplayVerifier(const std::vector<ReplayReport>& recorded) {
    // If a frame occurs twice, the later report replaces the earlier one.
    for (const ReplayReport& report : recorded) m_recorded[report.frame] = report;
}

ReplayVerifier::~ReplayVerifier() {
    Detach();
}

void ReplayVerifier::Attach() {
    if (m_attached) return;
    m_attached = true;
    MTLS::GameManager::onFrameReport.Add(
        Delegate<void(const MTLS::FrameReport&)>::Bind<&ReplayVerifier::Check>(this));
}

void ReplayVerifier::Detach() {
    if (!m_attached) return;
    m_attached = false;
    MTLS::GameManager::onFrameReport.Remove(
        Delegate<void(const MTLS::FrameReport&)>::Bind<&ReplayVerifier::Check>(this));
}

void ReplayVerifier::Check(const MTLS::FrameReport& report) {
    m_last = report;
    auto it = m_recorded.find(report.frame);
    if (it == m_recorded.end()) return;
    ++m_compared;
    const ReplayReport& recorded = it->second;
    if (recorded.stateHash == report.stateHash) return;
    ReplayDesync desync{report.frame, {}};
    if (recorded.dump) {
        // The live dump is taken during the report, so it must still show the state that was
        // hashed.
        if (const GameManager* manager = GameManager::gm()) {
            if (auto difference = FindFirstStateDifference(*recorded.dump, manager->GetStateDump()))
                desync.detail = *difference;
        }
    }
    // Also reached when the dumps show no difference although the hashes do.
    if (desync.detail.empty())
        desync.detail =
            engine::Format("state hash {0:X16}, recorded {1:X16}", report.stateHash, recorded.stateHash);
    m_desyncs.push_back(std::move(desync));
}
