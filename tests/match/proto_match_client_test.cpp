/*
 * Follows a ProtoMatchClient from connecting to the loaded battle. Over a fake link, the tests
 * check that requests repeat on a timer, and that a result fills the static fields of
 * MTLS::GameManager, loads two scenes and disables the client. The link is destroyed with the
 * disabled client, so later checks read the static FakeLink::allSent instead of the link pointer.
 * The last test uses socket links and a development match server on loopback.
 */
#include "match/proto_match_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/scene.h"
#include "match/support/fake_dev_link.h"
#include "match/support/match_fixture.h"
#include "match_server.h"

namespace {

using namespace matchtest;
using Code = MatchProto::MatchMessage;

class ProtoMatchClientTest : public BattleScene {
protected:
    void SetUp() override {
        BattleScene::SetUp();
        DevLink::SetFactory([] { return std::make_unique<FakeLink>(); });
        // The list is static and outlives each link, so messages of an earlier test would
        // otherwise be counted in this one.
        FakeLink::allSent.clear();
    }
    void TearDown() override {
        BattleScene::TearDown();
        DevLink::SetFactory(nullptr);
        // A match result fills these statics. Left set, they would reach the next test; the
        // loopback test, for one, stops waiting as soon as serverPort is 9123.
        MTLS::GameManager::serverIp.clear();
        MTLS::GameManager::serverPort = 0;
        MTLS::GameManager::connectKey.clear();
        MTLS::GameManager::clientHashKey = 0;
    }
    void MakeClient() {
        engine::Node* node = MakeNode("MatchClient");
        // The node stays inactive while the fields are set, because activating it is what opens
        // the link; a key set afterwards would come too late for the connection.
        node->SetActive(false);
        client = node->AddComponent<MTLS::ProtoMatchClient>();
        client->connectKey = "match-server-key";
        client->clientName = "Ann";
        client->customData = {1, 2, 3};
        client->matchInterval = 0.1f;
        // Scenes this test program knows (the battle library's own).
        client->levelScene = "NetworkRCGame";
        client->networkScene = "ReplayGame";
        node->SetActive(true);
        // A plain pointer that owns nothing: once the client is disabled the link is gone and this
        // must not be used.
        link = FakeLink::last;
        ASSERT_NE(link, nullptr);
    }

    MTLS::ProtoMatchClient* client = nullptr;
    FakeLink* link = nullptr;
};

TEST_F(ProtoMatchClientTest, RequestsRepeatUntilAResultAndRejectionsDoNotStopThem) {
    MakeClient();
    EXPECT_EQ(link->key, "match-server-key");
    Frame(0.02f);
    EXPECT_TRUE(log.Has(engine::LogType::Log, "On Connected"));
    ASSERT_EQ(link->Sent(Code::MATCH_REQUEST).size(), 1u);
    const auto request = ProtoSerilization::JsonToObj<MatchProto::MatchRequestMessage>(
        link->Sent(Code::MATCH_REQUEST)[0].text);
    // MakeClient does not set the count, so 2 is the client's own default.
    EXPECT_EQ(request.matchCount, 2);
    EXPECT_EQ(request.data.clientName, "Ann");
    EXPECT_EQ(request.data.clientData, (std::vector<std::uint8_t>{1, 2, 3}));
    link->Queue(Code::MATCH_REQUEST_REJECTED, " ");
    // Ten frames of 0.05 s make half a second, time for about five requests at 0.1 s. The check
    // asks for four in total, which leaves room for rounding in the timer.
    for (int i = 0; i < 10; ++i) Frame(0.05f);
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Match Request Rejected"));
    EXPECT_GE(link->Sent(Code::MATCH_REQUEST).size(), 4u) << "one request every 0.1 s";
    for (const auto& line : log.Lines()) EXPECT_EQ(line.find("match-server-key"), std::string::npos) << line;
}

TEST_F(ProtoMatchClientTest, AResultHandsTheServerToTheDriverAndLoadsTheBattle) {
    MakeClient();
    Frame(0.02f);
    // The second client has a control character in its name and no client data, which covers the
    // escaping and the absent value in the log lines below.
    MatchProto::MatchResultMessage result{
        "127.0.0.1", 9100,           1,
        4242,        "lockstep-key", {{"Ann", std::vector<std::uint8_t>{1}}, {"Bo\x01", std::nullopt}}};
    link->Queue(Code::MATCH_RESULT, ProtoSerilization::ToJson(result));
    Frame(0.02f);
    EXPECT_EQ(MTLS::GameManager::serverIp, "127.0.0.1");
    EXPECT_EQ(MTLS::GameManager::serverPort, 9100);
    EXPECT_EQ(MTLS::GameManager::connectKey, "lockstep-key");
    EXPECT_EQ(MTLS::GameManager::clientHashKey, 4242);
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Receive Match Result: as 1 to server 127.0.0.1:9100"));
    EXPECT_TRUE(log.Has(engine::LogType::Log, "\tClient 1: Bo\\x01 - ")) << "names are escaped";
    EXPECT_TRUE(log.Has(engine::LogType::Log, "On Result Load Scence"));
    ASSERT_EQ(engine::SceneManager::sceneCount(), 2) << "the level, then the network scene beside it";
    EXPECT_EQ(engine::SceneManager::GetSceneAt(0).name(), "NetworkRCGame");
    EXPECT_EQ(engine::SceneManager::GetSceneAt(1).name(), "ReplayGame");
    EXPECT_EQ(FakeLink::last, nullptr) << "the link went with the disabled client";
    // Counts over all links, since the client's own link no longer exists at this point.
    auto requests = [] {
        std::size_t n = 0;
        for (const auto& m : FakeLink::allSent)
            n += m.code == static_cast<std::int32_t>(Code::MATCH_REQUEST) ? 1 : 0;
        return n;
    };
    const std::size_t before = requests();
    // A quarter of a second spans two request intervals, so a timer still running would have
    // raised the count.
    for (int i = 0; i < 5; ++i) Frame(0.05f);
    EXPECT_EQ(requests(), before) << "no request after the result";
}

TEST_F(ProtoMatchClientTest, BadMessagesAreLoggedAndTheRequestsGoOn) {
    MakeClient();
    Frame(0.02f);
    link->Queue(static_cast<Code>(77), " ");
    link->Queue(Code::MATCH_RESULT, "{\"serverIp\":");
    Frame(0.02f);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Receive unknow msg code 77"));
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Receive Error Message "));
    // An accepted result disables the client, so staying enabled shows that the cut-off one was
    // not taken as a match.
    EXPECT_TRUE(client->enabled());
}

TEST_F(ProtoMatchClientTest, DisablingCancelsAndALostLinkIsAnnounced) {
    MakeClient();
    Frame(0.02f);
    // Starts at a value the link never passes here, so 3 can only have come from the callback.
    std::int32_t reason = -1;
    client->onDisconnect.Add(
        Delegate<void(std::int32_t)>::From(this, [&reason](std::int32_t r) { reason = r; }));
    // Marked as down before the event, as it would be after a real loss, then marked as up again
    // so that the cancel below has a connected link to go out on.
    link->isConnected = false;
    link->Disconnect(3);
    EXPECT_EQ(reason, 3);
    EXPECT_TRUE(log.Has(engine::LogType::Log, "On Disconnected 3"));
    link->isConnected = true;
    client->set_enabled(false);  // the link goes with it
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Cancel Match"));
    ASSERT_FALSE(FakeLink::allSent.empty());
    // Cancel has to be sent before the link is destroyed; being last in the list, it also shows
    // that no request followed it.
    EXPECT_EQ(FakeLink::allSent.back().code, static_cast<std::int32_t>(Code::MATCH_CANCEL));
    EXPECT_EQ(FakeLink::allSent.back().text, " ");
    EXPECT_EQ(FakeLink::last, nullptr);
}

TEST_F(ProtoMatchClientTest, TwoClientsAreMatchedByTheDevelopmentMatchServerOverLoopback) {
    DevLink::SetFactory(nullptr);  // the socket library's links
    fray::devpeer::DevMatchSettings settings;
    settings.connectKey = "match-server-key";
    // Port 0 lets the system pick a free port, so parallel runs do not collide. Listen returns the
    // chosen one, which each client needs before its node is activated.
    settings.port = 0;
    fray::devpeer::MatchServerOptions options;
    options.lockstepPort = 9123;
    options.lockstepKey = "lockstep-key";
    fray::devpeer::MatchServer server(settings, options);
    const std::int32_t port = server.Listen();
    ASSERT_GT(port, 0);
    server.Start();
    std::vector<MTLS::ProtoMatchClient*> clients;
    for (int i = 0; i < 2; ++i) {
        engine::Node* node = MakeNode("MatchClient" + std::to_string(i));
        node->SetActive(false);
        auto* c = node->AddComponent<MTLS::ProtoMatchClient>();
        c->port = port;
        c->connectKey = "match-server-key";
        c->clientName = i == 0 ? "Ann" : "Bo";
        c->levelScene = "NetworkRCGame";
        c->networkScene = "ReplayGame";
        node->SetActive(true);
        clients.push_back(c);
    }
    // A real-time limit, so that a match that never forms ends in the assertion below and not in
    // an endless loop.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.matchesMade() == 0 && std::chrono::steady_clock::now() < end) {
        Frame(0.02f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(server.matchesMade(), 1);
    // The server can count a match before its result has reached a client, so up to 20 more frames
    // are run until the port appears. Both clients write the same static fields, so either one's
    // result ends the wait.
    for (int i = 0; i < 20 && MTLS::GameManager::serverPort != 9123; ++i) {
        Frame(0.02f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(MTLS::GameManager::serverPort, 9123);
    EXPECT_EQ(MTLS::GameManager::connectKey, "lockstep-key");
    EXPECT_TRUE(log.Has(engine::LogType::Log, "\tClient 1: Bo - "));
    EXPECT_EQ(server.refusedPeers(), 0);
}

}  // namespace
