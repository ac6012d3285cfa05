/*
 * Runs a lockstep server on loopback and drives it with raw UDP clients, from the key check
 * through game creation, start and input relay to the comparison of reports. A client sends its
 * key first, as a length and the key's bytes; later messages put a 32-bit code before the length
 * and carry JSON text. The server works on its own thread, while a client records packets as a
 * test polls it, so the tests wait in Until before they read what arrived. The last test needs no
 * server and checks where the settings come from.
 */
#include "lockstep_server.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "raw_udp_client.h"

namespace fray::devpeer {
namespace {

// The length counts the text alone: Message(11, " ") is 4 + 4 + 1 = 9 bytes.
std::vector<std::uint8_t> Message(std::int32_t code, const std::string& text) {
    WireWriter w;
    w.I32(code).I32(static_cast<std::int32_t>(text.size()));
    w.Bytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    return w.take();
}

std::vector<std::uint8_t> Key(const std::string& key) {
    WireWriter w;
    w.I32(static_cast<std::int32_t>(key.size()));
    w.Bytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
    return w.take();
}

// With matches the code in a packet's first four bytes; the text begins at byte 8, after the
// length. Texts keep their order of arrival, so index 0 is the first one received.
std::vector<std::string> Texts(const RawUdpClient& c, std::int32_t code) {
    std::vector<std::string> out;
    for (const auto& p : c.With(static_cast<std::uint32_t>(code))) out.emplace_back(p.begin() + 8, p.end());
    return out;
}

class LockstepServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        DevMatchSettings settings;
        settings.connectKey = "test-key";
        settings.port = 0;
        LockstepServerOptions options;
        // Short enough that a peer which sends no key is dropped well within the 5 s that Until
        // waits.
        options.keyTimeout = 0.3;
        server = std::make_unique<LockstepServer>(settings, options);
        port = server->Listen();
        ASSERT_GT(port, 0);
        server->Start();
    }
    std::unique_ptr<LockstepServer> server;
    std::int32_t port = 0;
};

TEST_F(LockstepServerTest, PeersWithoutTheRightKeyAreRefused) {
    RawUdpClient wrong, silent;
    ASSERT_TRUE(wrong.Connect(port));
    // One letter off and of the same length, so only a comparison of the key's content can refuse
    // it.
    wrong.Send(Key("test-kez"));
    EXPECT_TRUE(wrong.Until([&] { return wrong.disconnected; }));
    ASSERT_TRUE(silent.Connect(port));
    EXPECT_TRUE(silent.Until([&] { return silent.disconnected; })) << "no key within the time-out";
    EXPECT_EQ(server->refusedPeers(), 2);
    EXPECT_EQ(server->acceptedPeers(), 0);
}

TEST_F(LockstepServerTest, CreatesStartsRelaysAndComparesReports) {
    RawUdpClient c[2];
    for (auto& client : c) {
        ASSERT_TRUE(client.Connect(port));
        client.Send(Key("test-key"));
        client.Send(Message(5, "{\"clientHashKey\":1}"));
    }
    for (auto& client : c) ASSERT_TRUE(client.Until([&] { return !Texts(client, 10).empty(); }));
    const auto create = nlohmann::json::parse(Texts(c[1], 10)[0]);
    EXPECT_EQ(create["clientId"], 1);
    EXPECT_EQ(create["reportInterval"], 30);
    EXPECT_EQ(create["clientData"].size(), 2u);
    // Creating the game does not start it: the frames wait until both clients have sent 11.
    EXPECT_FALSE(server->started());
    for (auto& client : c) client.Send(Message(11, " "));
    ASSERT_TRUE(c[0].Until([&] { return !Texts(c[0], 100).empty(); }));
    c[0].Send(Message(110, "{\"inputData\":\"AQIDBA==\"}"));
    // The input is searched for in the raw text, so the test does not depend on where the frame
    // message nests it.
    ASSERT_TRUE(c[1].Until([&] {
        for (const auto& t : Texts(c[1], 120))
            if (t.find("AQIDBA==") != std::string::npos) return true;
        return false;
    }));
    const auto syncs = Texts(c[1], 120);
    // Frames count up from 0 without a gap: the third message has to carry frame 2.
    for (std::size_t i = 0; i < syncs.size(); ++i) EXPECT_EQ(nlohmann::json::parse(syncs[i])["frame"], i);
    // The reports for index 0 agree and those for index 1 differ in their last letter. The
    // expected count of 1 shows that a mismatch is answered with 140 and not counted as compared.
    c[0].Send(Message(130, "{\"index\":0,\"reportData\":\"AAAA\"}"));
    c[1].Send(Message(130, "{\"index\":0,\"reportData\":\"AAAA\"}"));
    c[0].Send(Message(130, "{\"index\":1,\"reportData\":\"AAAA\"}"));
    c[1].Send(Message(130, "{\"index\":1,\"reportData\":\"AAAB\"}"));
    ASSERT_TRUE(c[0].Until([&] { return !Texts(c[0], 140).empty(); }));
    EXPECT_EQ(server->reportsCompared(), 1);
    const auto desync = nlohmann::json::parse(Texts(c[0], 140)[0]);
    EXPECT_EQ(desync["index"], 1);
    EXPECT_EQ(desync["reportDatas"].size(), 2u);
}

TEST(DevMatchSettingsTest, TheKeyComesFromTheSettingsOrTheEnvironment) {
    // This first load expects neither of the two variables to be set in the environment.
    const DevMatchSettings shipped = DevMatchSettings::Load();
    EXPECT_FALSE(shipped.connectKey.empty());
    EXPECT_EQ(shipped.bind, "127.0.0.1") << "loopback by default";
    EXPECT_EQ(shipped.port, 9050);
    setenv("FRAY_DEVMATCH_KEY", "from-env", 1);
    EXPECT_EQ(DevMatchSettings::Load().connectKey, "from-env");
    unsetenv("FRAY_DEVMATCH_KEY");
    setenv("FRAY_DEVMATCH_SETTINGS", "/nonexistent/devmatch.json", 1);
    // A settings path that cannot be read has to throw; falling back to the defaults would hide
    // the mistake.
    EXPECT_THROW(DevMatchSettings::Load(), std::runtime_error);
    unsetenv("FRAY_DEVMATCH_SETTINGS");
}

}  // namespace
}  // namespace fray::devpeer
