// A battle scene with the race-server stream and a recording executor, whose race link is the
// process's hub with its sends captured, on a clock the test sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "match/net_race.h"
#include "match/support/match_fixture.h"
#include "match/support/race_records.h"

namespace matchtest {

/// One packet the stream sent on the race link.
struct SentPacket {
    std::uint32_t cmdId = 0;
    std::vector<std::uint8_t> body;
    std::uint32_t U32(std::size_t at) const;
    std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
};

class RaceScene : public BattleScene {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Driver, executor and stream (its pick thread off unless `pickThread`).
    void MakeRace(int players = 2, bool pickThread = false);
    /// Feeds a record block as a race pack through the hub's receive path.
    void Pack(const std::vector<std::uint8_t>& block);
    /// START, then one rendered frame so that the stream marks the game started.
    void StartRace();
    std::vector<SentPacket> Sent(std::uint32_t cmdId) const;

    double now = 100.0;
    TestGameManager* manager = nullptr;
    RecordingExecutor* executor = nullptr;
    NetWorkRCFrameStream* stream = nullptr;
    std::vector<SentPacket> sent;
    std::vector<GameNetworkStatus> statuses;
    int gameStarts = 0;

private:
    client::Net::ClientNet::SendFn m_savedSend;
};

inline constexpr std::uint32_t kRaceCmdId = 0x000E0031;
inline constexpr std::uint32_t kReportSynId = 0x000E0046;
inline constexpr std::uint32_t kRaceValidateId = 0x000E0012;
inline constexpr std::uint32_t kPingId = 0x000E000C;

}  // namespace matchtest
