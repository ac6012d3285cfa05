/*
 * Checks how the match server pairs waiting requests, drops a cancelled one and turns away peers
 * with a wrong key or an unsupported match size. Clients join with a key, then send JSON requests
 * behind a code and a length; a made match reaches both partners as a 1000 message naming the
 * lockstep server to go to. Since the server runs on its own thread, the tests watch its
 * waitingPeers count to put the steps of different clients in order.
 */
#include "match_server.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "raw_udp_client.h"

namespace fray::devpeer {
namespace {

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

// The name is pasted in unescaped, so it must hold no quotes or backslashes. Request(2, "Bo") asks
// for a match of two and gives null client data.
std::string Request(int count, const std::string& name) {
    return "{\"matchCount\":" + std::to_string(count) + ",\"data\":{\"clientName\":\"" + name +
           "\",\"clientData\":null}}";
}

std::vector<std::string> Texts(const RawUdpClient& c, std::int32_t code) {
    std::vector<std::string> out;
    for (const auto& p : c.With(static_cast<std::uint32_t>(code))) out.emplace_back(p.begin() + 8, p.end());
    return out;
}

class MatchServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        DevMatchSettings settings;
        settings.connectKey = "match-key";
        settings.port = 0;
        MatchServerOptions options;
        // No lockstep server runs in these tests: the port and key only have to reappear in the
        // match replies.
        options.lockstepPort = 9999;
        options.lockstepKey = "lockstep-key";
        options.keyTimeout = 5.0;  // a loaded machine may take a while between connect and key
        server = std::make_unique<MatchServer>(settings, options);
        port = server->Listen();
        ASSERT_GT(port, 0);
        server->Start();
    }
    // Returns once connected, without waiting for the key to be accepted. A failed assertion here
    // ends this helper, not the test that called it.
    void Join(RawUdpClient& c) {
        ASSERT_TRUE(c.Connect(port));
        c.Send(Key("match-key"));
    }
    std::unique_ptr<MatchServer> server;
    std::int32_t port = 0;
};

TEST_F(MatchServerTest, GroupsTwoRequestsIntoAMatch) {
    RawUdpClient a, b, c;
    Join(a);
    Join(b);
    Join(c);
    // Each step waits for the server: packets of different peers may reach it in any order, and a
    // request waiting beside Cy's would be matched before her cancel came.
    c.Send(Message(0, Request(2, "Cy")));
    ASSERT_TRUE(c.Until([&] { return server->waitingPeers() == 1; }));
    c.Send(Message(50, " "));  // cancels: Cy no longer waits
    ASSERT_TRUE(c.Until([&] { return server->waitingPeers() == 0; }));
    a.Send(Message(0, Request(2, "Ann")));
    // Ann has to be waiting before Bo asks, because the client ids follow that order: Ann gets 0
    // and Bo gets 1.
    ASSERT_TRUE(a.Until([&] { return server->waitingPeers() == 1; }));
    b.Send(Message(0, Request(2, "Bo")));
    ASSERT_TRUE(a.Until([&] { return !Texts(a, 1000).empty(); }));
    ASSERT_TRUE(b.Until([&] { return !Texts(b, 1000).empty(); }));
    const auto ra = nlohmann::json::parse(Texts(a, 1000)[0]);
    const auto rb = nlohmann::json::parse(Texts(b, 1000)[0]);
    EXPECT_EQ(ra["clientId"], 0);
    EXPECT_EQ(rb["clientId"], 1);
    EXPECT_EQ(ra["serverPort"], 9999);
    EXPECT_EQ(ra["connectKey"], "lockstep-key");
    EXPECT_NE(ra["clientHashKey"], rb["clientHashKey"]);
    ASSERT_EQ(ra["clients"].size(), 2u);
    EXPECT_EQ(ra["clients"][1]["clientName"], "Bo");
    EXPECT_EQ(server->matchesMade(), 1);
    // Until cannot prove that nothing comes, so the client is polled for at least 200 ms; without
    // the updates a stray packet would go unrecorded and the check would pass regardless.
    for (int i = 0; i < 200; ++i) {  // the cancelled peer gets nothing
        CdllUdpUpdate(c.udp);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(Texts(c, 1000).empty());
}

TEST_F(MatchServerTest, RefusesWrongKeysAndRejectsOtherMatchSizes) {
    RawUdpClient wrong, ok;
    ASSERT_TRUE(wrong.Connect(port));
    wrong.Send(Key("match-kez"));
    EXPECT_TRUE(wrong.Until([&] { return wrong.disconnected; }));
    Join(ok);
    ok.Send(Message(0, Request(4, "Ann")));
    ASSERT_TRUE(ok.Until([&] { return !Texts(ok, 1).empty(); }));
    // The two counters are separate: a wrong key counts as a refused peer, a request for four as a
    // rejected one.
    EXPECT_EQ(server->rejected(), 1);
    EXPECT_EQ(server->refusedPeers(), 1);
}

}  // namespace
}  // namespace fray::devpeer
