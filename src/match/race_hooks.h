// Calls from the race-server stream into the session layer above the lockstep boundary (the race
// room, the loading screen and the network-status banner), which installs them. While none is
// installed the stream runs a race battle on its own: it polls the race link on the main thread
// until the START record, loads the match when it starts, reports the load end to the race server
// and starts the match on the START record.
#pragma once

#include <cstdint>
#include <functional>

/// The status the stream shows on the network-status banner.
enum class GameNetworkStatus : std::int32_t {
    Normal = 0,
    Disconnect = 1,
    TryReconnect = 2,
    ReconnectStart = 3,
    ReconnectEnd = 4,
    LostConnection = 5,
    Desync = 6,
};

/// The session's record of the race the client is in (written by the race room).
struct RaceDatInfo {
    static inline std::uint32_t playerID = 0;
    static inline std::uint32_t raceRoomID = 0;
    static inline std::uint32_t raceKey = 0;
};

struct RaceHooks {
    /// The loading screen: stops the race-room ping thread and its own polling of the race link.
    static inline std::function<void()> stopPingUdpThread;
    /// The loading scene's start of the match on the START record. While empty the stream starts
    /// the match itself (and drives loading and the pre-start polling, see above).
    static inline std::function<void()> onGameStart;
    /// The network-status banner. Called on the thread that changes the status (the pick thread
    /// during a battle).
    static inline std::function<void(GameNetworkStatus)> showNetworkStatus;

    static bool sessionInstalled() { return static_cast<bool>(onGameStart); }
    static void Clear() {
        stopPingUdpThread = nullptr;
        onGameStart = nullptr;
        showNetworkStatus = nullptr;
    }
};
