/*
 * Applies scripts to a development peer and checks the exact error for bad directives, a scripted
 * greeting and reply over TCP, and the start of the battle servers. Errors are compared as whole
 * strings, so rewording a message breaks these tests. The loopback test starts no thread: it polls
 * peer and client in turn from one loop. Ports are learnt from the report callback, since the
 * scripts ask for port 0.
 */
#include "script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace fray::devpeer {
namespace {

TEST(DevPeerScriptTest, BadDirectivesNameTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"listen moon 0", "line 1: unknown role 'moon'"},
        {"# comment\nlisten gate", "line 2: listen needs a port"},
        {"greet gate zz", "line 1: bad command id 'zz'"},
        {"on gate 0x29 answer 0x12", "line 1: on needs 'reply <cmd-id>'"},
        {"greet gate 0x29 abc", "line 1: bad body hex"},
        {"greet gate 0x29 +f", "line 1: bad body hex"},
        {"pings maybe", "line 1: pings takes answer or ignore"},
        {"shout gate", "line 1: unknown directive 'shout'"},
    };
    for (const auto& [script, want] : cases) {
        DevPeer peer;
        std::string error;
        EXPECT_FALSE(ApplyScript(peer, script, error, nullptr)) << script;
        EXPECT_EQ(error, want);
    }
}

TEST(DevPeerScriptTest, ScriptedGreetingAndReplyOverLoopback) {
    DevPeer peer;
    std::string error;
    std::int32_t port = 0;
    // The report reads "login <port>", so dropping its first 6 characters leaves the number.
    ASSERT_TRUE(ApplyScript(peer,
                            "listen login 0\n"
                            "greet login 0x02000029 01 00 61   # key message\n"
                            "on login 0x00020029 reply 0x02000012 05000000\n",
                            error, [&](const std::string& line) { port = std::stoi(line.substr(6)); }))
        << error;
    ASSERT_GT(port, 0);

    struct Client {
        std::vector<std::vector<std::uint8_t>> got;
        CHOCK sock{};
    } client;
    CdllTcpHandlers h{};
    h.user = &client;
    h.connected = [](void* u, CHOCK* s, const char*, std::int32_t) { static_cast<Client*>(u)->sock = *s; };
    h.recv = [](void* u, CHOCK*, const std::uint8_t* d, std::int32_t n) {
        static_cast<Client*>(u)->got.emplace_back(d, d + n);
    };
    CdllTcp* tcp = CdllTcpCreate(&h);
    ASSERT_TRUE(CdllTcpConnect(tcp, "127.0.0.1", port, 1000, 4096));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool sent = false;
    // Both sides have to be polled in each round: without Poll the peer would neither accept the
    // client nor answer it.
    while (client.got.size() < 2 && std::chrono::steady_clock::now() < end) {
        peer.Poll();
        CdllTcpUpdate(tcp);
        // The socket is filled in by the connected callback, so nothing can be sent before that. A
        // send that does not return 0 is tried again in the next round.
        if (!sent && client.sock.pSock != 0) {
            const auto login = MakePacket(0x00020029);
            sent = CdllTcpSend(tcp, &client.sock, login.data(), static_cast<std::int32_t>(login.size())) == 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(client.got.size(), 2u);
    // The id 0x02000029 goes out low byte first as 29 00 00 02, followed by four zero bytes and
    // the body 01 00 61, where 61 is 'a'.
    EXPECT_EQ(client.got[0], (std::vector<std::uint8_t>{0x29, 0, 0, 2, 0, 0, 0, 0, 1, 0, 'a'}));
    EXPECT_EQ(client.got[1], (std::vector<std::uint8_t>{0x12, 0, 0, 2, 0, 0, 0, 0, 5, 0, 0, 0}));
    ASSERT_EQ(peer.Received(Role::Login).size(), 1u);
    EXPECT_EQ(peer.Received(Role::Login)[0].cmdId, 0x00020029u);
    CdllTcpDestroy(tcp);
}

TEST(DevPeerScriptTest, BattleServersStartFromTheirDirectives) {
    // The second case has more clients than players, and the third a report interval of 0, below
    // the minimum of 1.
    const std::pair<const char*, const char*> bad[] = {
        {"race-server 2",
         "line 1: race-server takes <clients> <players> [end-frame], 1 <= clients <= players <= 255"},
        {"race-server 3 2",
         "line 1: race-server takes <clients> <players> [end-frame], 1 <= clients <= players <= 255"},
        {"lockstep 2 0", "line 1: lockstep takes <clients> [report-interval >= 1] [end-frame]"},
        {"devmatch two", "line 1: devmatch takes whole numbers"},
    };
    for (const auto& [script, want] : bad) {
        DevPeer peer;
        ScriptServers servers;
        std::string error;
        EXPECT_FALSE(ApplyScript(peer, script, error, nullptr, &servers)) << script;
        EXPECT_EQ(error, want);
    }
    DevPeer peer;
    std::string error;
    EXPECT_FALSE(ApplyScript(peer, "lockstep 2", error, nullptr));
    EXPECT_EQ(error, "line 1: lockstep is not available here");

    // Both lockstep and devmatch listen on the settings' port; with 0 each gets a free one and
    // they cannot collide.
    setenv("FRAY_DEVMATCH_PORT", "0", 1);
    ScriptServers servers;
    std::vector<std::string> lines;
    EXPECT_TRUE(ApplyScript(
        peer, "race-server 2 4 300\nlockstep 2\ndevmatch 2 30 90", error,
        [&](const std::string& line) { lines.push_back(line); }, &servers))
        << error;
    unsetenv("FRAY_DEVMATCH_PORT");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("race-server ", 0), 0u);
    // Two spaces mean two ports after the name, for the two clients; the four players do not
    // matter here.
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ' '), 2) << "one port per client";
    EXPECT_EQ(lines[1].rfind("lockstep ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("devmatch ", 0), 0u);
    EXPECT_EQ(servers.race.size(), 1u);
    // One comes from the lockstep directive, the other is started beside the match server by
    // devmatch.
    EXPECT_EQ(servers.lockstep.size(), 2u);
    EXPECT_EQ(servers.match.size(), 1u);
}

}  // namespace
}  // namespace fray::devpeer
