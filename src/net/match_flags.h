// Stand-in for the match runtime's class-level flag MTLS::GameManager::bTcp, the one member of the
// match runtime that the hub reads. The match runtime sits above the network layer; until it exists,
// the flag lives here, and the gate side and the race room set it.
#pragma once

#include <atomic>

namespace client::Net {

struct MatchFlags {
    /// True while the current race runs over TCP: the race link's poll and send path then use the
    /// TCP side.
    static inline std::atomic<bool> bTcp{false};
};

}  // namespace client::Net
