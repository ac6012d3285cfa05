/*
 * Tests the development server and client components inside a running scene. The server part uses
 * real UDP clients over loopback: they connect, present a key and are either greeted or
 * disconnected. The client part replaces the link with a fake, so a test can decide when it
 * connects, queue server messages and read what was sent. There a match result has to travel from
 * the match client to the connection test, which then opens its own link.
 */
#include "match/dev_test_components.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "match/support/fake_dev_link.h"
#include "match/support/match_fixture.h"
#include "tests/raw_udp_client.h"

namespace {

using namespace matchtest;
using Code = MatchProto::MatchMessage;
using fray::devpeer::RawUdpClient;

class TestServerTest : public BattleScene {
protected:
    /// Rendered frames (the server polls) and client polls until `done` or 5 s.
    bool Until(RawUdpClient& client, const std::function<bool()>& done) {
        // Server and client share this thread: Frame lets the server poll and CdllUdpUpdate lets
        // the client poll. A wait that left out either one would never see an answer. Time is
        // limited so that a lost packet fails the test instead of hanging it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end) {
            Frame(0.01f);
            CdllUdpUpdate(client.udp);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    bool Connect(RawUdpClient& client) {
        client.id = CdllUdpConnect(client.udp, "127.0.0.1", server->boundPort(), 1000, 20480);
        return Until(client, [&] { return client.connected; });
    }
    void MakeServer() {
        engine::Node* node = MakeNode("TestServer");
        // The node is inactive while the fields are filled in, so the server starts with this port
        // and key, not with its defaults.
        node->SetActive(false);
        server = node->AddComponent<MTLS::TestServer>();
        // Port 0 lets the system pick a free one, which Connect then reads from boundPort().
        server->port = 0;
        server->connectKey = "server-key";
        node->SetActive(true);
        Frame(0.01f);  // starts listening
        ASSERT_GT(server->boundPort(), 0);
    }
    MTLS::TestServer* server = nullptr;
};

TEST_F(TestServerTest, GreetsAtMostTwoPeersThatPresentTheKey) {
    MakeServer();
    EXPECT_EQ(server->bindAddress, "127.0.0.1") << "loopback by default";
    RawUdpClient a, b, c, wrong;
    // All four get a connection first; the decision about a peer falls only when its key arrives.
    for (RawUdpClient* client : {&a, &b, &c, &wrong}) ASSERT_TRUE(Connect(*client));
    const auto key = DevMessage::EncodeKey("server-key");
    for (RawUdpClient* client : {&a, &b}) {
        client->Send(key);
        ASSERT_TRUE(Until(*client, [&] { return !client->packets.empty(); }));
        EXPECT_EQ(DevMessage::ReadKey(client->packets[0]), "Hello client!");
    }
    // The key is correct, so it is the limit of two that turns this peer away.
    c.Send(key);
    EXPECT_TRUE(Until(c, [&] { return c.disconnected; })) << "a third peer is refused";
    // Same length as the right key and different only in the last letter.
    wrong.Send(DevMessage::EncodeKey("server-kez"));
    EXPECT_TRUE(Until(wrong, [&] { return wrong.disconnected; }));
    EXPECT_EQ(server->acceptedPeers(), 2);
    EXPECT_EQ(server->refusedPeers(), 2);
    EXPECT_EQ(log.CountContaining("We got connection: 127.0.0.1:"), 2u);
    // The key must not appear in any log line, whether the peer was accepted or not.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.find("server-key"), std::string::npos) << line;
}

class TestClientTest : public BattleScene {
protected:
    void SetUp() override {
        BattleScene::SetUp();
        // Each link the components ask for is now a FakeLink. The list of sent messages is shared
        // between links and has to start empty.
        DevLink::SetFactory([] { return std::make_unique<FakeLink>(); });
        FakeLink::allSent.clear();
    }
    void TearDown() override {
        BattleScene::TearDown();
        DevLink::SetFactory(nullptr);
    }
};

TEST_F(TestClientTest, HandsTheResultToTheConnectionTest) {
    engine::Node* lsNode = MakeNode("TestLSClient");
    auto* ls = lsNode->AddComponent<MTLS::TestLSClient>();
    // The connection test stays off until the match client switches it on, which is what the test
    // checks later.
    ls->set_enabled(false);
    engine::Node* node = MakeNode("TestClient");
    // Inactive until its fields are set, since activating the node creates the link.
    node->SetActive(false);
    auto* client = node->AddComponent<MTLS::TestClient>();
    EXPECT_EQ(client->matchInterval, 5.0f);
    client->clientName = "Ann";
    client->customText = "hello";
    client->testServerClient = ls;
    node->SetActive(true);
    FakeLink* link = FakeLink::last;
    // The link stays unconnected, so the request made by hand must fail with an error and send
    // nothing.
    link->connectOnPoll = false;
    client->RequestMatch();
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Not Connected"));
    link->connectOnPoll = true;
    // One frame connects the link, and the client sends its request without being asked. The count
    // of 1 also shows that the failed attempt was not queued.
    Frame(0.02f);
    ASSERT_EQ(link->Sent(Code::MATCH_REQUEST).size(), 1u);
    const auto request = ProtoSerilization::JsonToObj<MatchProto::MatchRequestMessage>(
        link->Sent(Code::MATCH_REQUEST)[0].text);
    EXPECT_EQ(request.data.clientData, (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    link->Queue(Code::MATCH_RESULT,
                ProtoSerilization::ToJson(MatchProto::MatchResultMessage{
                    "127.0.0.1", 9200, 0, 5, "ls-key", {{"Ann", std::vector<std::uint8_t>{'h', 'i'}}}}));
    Frame(0.02f);
    EXPECT_TRUE(log.Has(engine::LogType::Log, "\tClient 0: Ann - hi")) << "client data shown as text";
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Send Cancel Match"));
    EXPECT_FALSE(client->enabled());
    EXPECT_TRUE(ls->enabled());
    EXPECT_EQ(ls->serverPort, 9200);
    EXPECT_EQ(ls->connectKey, "ls-key");
    // `last` is looked up again because the connection test creates a link of its own after the
    // result is handed over.
    ASSERT_NE(FakeLink::last, nullptr);
    EXPECT_EQ(FakeLink::last->key, "ls-key") << "the connection test connects with the result's key";
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Test LS Client: Connecting to 127.0.0.1:9200"));
}

TEST_F(TestClientTest, ALongTextReadsAsEmptyAndALostLinkIsOnlyLogged) {
    auto* client = MakeNode("TestClient")->AddComponent<MTLS::TestClient>();
    FakeLink* link = FakeLink::last;
    Frame(0.02f);
    std::int32_t raised = 0;
    client->onDisconnect.Add(Delegate<void(std::int32_t)>::From(this, [&raised](std::int32_t) { ++raised; }));
    link->Queue(Code::MATCH_RESULT, std::string(1281, ' '));  // beyond 1280 characters: empty, not parsed
    Frame(0.02f);
    // A client that had taken the message for a result would have disabled itself.
    EXPECT_TRUE(client->enabled());
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Receive Error Message "));
    link->Disconnect(2);
    EXPECT_TRUE(log.Has(engine::LogType::Log, "On Disconnected 2"));
    // The loss was logged, but onDisconnect was not raised.
    EXPECT_EQ(raised, 0);
}

}  // namespace
