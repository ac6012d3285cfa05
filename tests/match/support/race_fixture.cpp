/*
 * Runs the race-server stream in a battle scene without a server. Packets built by the tests go in
 * through the network hub's receive call, and a replaced SendCRData keeps what the stream sends.
 * The clock, hooks and send function are shared by the process and their lambdas capture this
 * fixture, so TearDown has to put them back.
 */
#include "match/support/race_fixture.h"

#include <mutex>

#include "net/client_net.h"

namespace matchtest {

// Little-endian: the bytes 31 00 0E 00 give 0x000E0031. at() throws when the body is too short,
// and the casts come before the shifts so that a top byte of 0x80 or more does not overflow int.
std::uint32_t SentPacket::U32(std::size_t at) const {
    return static_cast<std::uint32_t>(body.at(at)) | static_cast<std::uint32_t>(body.at(at + 1)) << 8 |
           static_cast<std::uint32_t>(body.at(at + 2)) << 16 |
           static_cast<std::uint32_t>(body.at(at + 3)) << 24;
}

void RaceScene::SetUp() {
    BattleScene::SetUp();
    MatchStopwatch::SetTimeSource([this] { return now; });
    auto& net = client::Net::GNet::Net();
    m_savedSend = net.SendCRData;
    net.SendCRData = [this](const std::uint8_t* data, std::int32_t size, std::string_view) {
        SentPacket p;
        p.cmdId = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                  static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
        // The id fills the first four bytes of an 8-byte header and the body follows it, so size
        // must be at least 8.
        p.body.assign(data + 8, data + size);
        sent.push_back(std::move(p));
        return true;
    };
    RaceHooks::Clear();
    RaceHooks::onGameStart = [this] {
        ++gameStarts;
        MTLS::GameManager::StartGame();
    };
    RaceHooks::showNetworkStatus = [this](GameNetworkStatus s) { statuses.push_back(s); };
}

void RaceScene::TearDown() {
    // Goes first, because the stream may use the hooks, the clock and the send function restored
    // below for as long as its thread runs.
    BattleScene::TearDown();  // the stream goes with the scene, joining its pick thread
    RaceHooks::Clear();
    NetWorkRCFrameStream::startPickThread = true;
    client::Net::GNet::Net().SendCRData = m_savedSend;
    MatchStopwatch::SetTimeSource(nullptr);
}

void RaceScene::MakeRace(int players, bool pickThread) {
    NetWorkRCFrameStream::startPickThread = pickThread;
    manager = MakeManager();
    GameManager::SetClientData(Clients(players));
    executor = MakeNode("Executor")->AddComponent<RecordingExecutor>();
    stream = MakeNode("Race")->AddComponent<NetWorkRCFrameStream>();
    MTLS::GameManager::LoadGame();  // the loading screen's part
    Frame(0.02f);
    Frame(0.02f);
}

void RaceScene::Pack(const std::vector<std::uint8_t>& block) {
    const auto packet = RacePackPacket(block);
    auto& net = client::Net::GNet::Net();
    // Held because the pick thread, if MakeRace allowed one, runs beside this call.
    std::lock_guard lock(net.lockObject());
    net.ProcessRCData(packet.data(), static_cast<std::int32_t>(packet.size()), 0);
}

void RaceScene::StartRace() {
    Pack(StartRecord());
    Frame(0.02f);
}

std::vector<SentPacket> RaceScene::Sent(std::uint32_t cmdId) const {
    std::vector<SentPacket> out;
    for (const SentPacket& p : sent)
        if (p.cmdId == cmdId) out.push_back(p);
    return out;
}

}  // namespace matchtest
