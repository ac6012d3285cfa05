// Checks a re-simulated replay against the state reports stored in its file: at every report frame
// the state hash is compared with the recorded one, and a difference is named by the first unit and
// field where the recorded dump and the current one disagree (or by the two hashes when the file
// holds no dump for that frame).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "match/match_driver.h"
#include "match/replay_data.h"

struct ReplayDesync {
    std::int32_t frame = 0;
    /// "unit 513 (Hero0) position: (1, 0, 2) / (1, 0, 2.5)" (recorded / now), or the two hashes.
    std::string detail;
};

class ReplayVerifier {
public:
    explicit ReplayVerifier(const std::vector<ReplayReport>& recorded);
    ~ReplayVerifier();
    ReplayVerifier(const ReplayVerifier&) = delete;
    ReplayVerifier& operator=(const ReplayVerifier&) = delete;

    /// Listens to the driver's state reports until destroyed.
    void Attach();
    void Detach();
    /// Compares one report of the running match.
    void Check(const MTLS::FrameReport& report);

    std::int32_t compared() const { return m_compared; }
    const std::vector<ReplayDesync>& desyncs() const { return m_desyncs; }
    /// The last report seen (compared or not).
    const std::optional<MTLS::FrameReport>& lastReport() const { return m_last; }

private:
    std::map<std::int32_t, ReplayReport> m_recorded;  // looked up by frame
    std::vector<ReplayDesync> m_desyncs;
    std::optional<MTLS::FrameReport> m_last;
    std::int32_t m_compared = 0;
    bool m_attached = false;
};
