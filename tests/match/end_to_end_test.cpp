// End-to-end checks over loopback: two client processes play a battle through the development race
// server and through the development lockstep server and must finish with equal state hashes; a
// client whose link drops for two seconds reconnects and still ends equal; a change injected on one
// client is reported as a desync naming its frame, unit and field. The battle is a parameter (its
// name); the scripted battle stands in until the sample battle exists.
//
// The clients are this test program run again (the EndToEndClient test, which does nothing unless
// started by a check), so each has an engine of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "core/logic_time.h"
#include "lockstep_server.h"
#include "match/net_race.h"
#include "match/network_frame_stream.h"
#include "match/support/child_process.h"
#include "match/support/match_fixture.h"
#include "match/support/scripted_battle.h"
#include "net/client_net.h"
#include "net/protocol/protocol_binding.h"
#include "net/protocol/protocol_send.h"
#include "race_server.h"

namespace {

using namespace matchtest;

// Marks the lines a client process prints for the check that started it. Collect picks them out by
// this prefix and ignores the rest of the output.
constexpr const char* kPrefix = "E2E ";
// Both clients build the battle from this seed. Different seeds could give different starting
// states, and the hashes would then prove nothing.
constexpr std::int32_t kSeed = 4711;

// An unset variable gives the fallback, but a set one that is not a number gives 0, as atoi does.
std::int32_t EnvInt(const char* name, std::int32_t fallback) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::atoi(v) : fallback;
}

/// Moves one hero once at a logic frame, on this client only.
class InjectedMove : public engine::Component {
public:
    std::int32_t atFrame = 0;
    bool done = false;
    void Update() override {
        // Update runs per rendered frame, which need not line up with logic frames, so the test is
        // "reached or passed" and not "equal". The flag then limits the change to one attempt,
        // even if no actor is found.
        if (done || LogicTime::logicFrame() < atFrame) return;
        done = true;
        if (Actor* hero = GameManager::GetPlayerActor(2)) {
            engine::Vector3 p = hero->logicTransform->position();
            p.x += 1.0f;
            hero->logicTransform->set_position(p);
            // The id is printed so that the parent can look for exactly this unit in the desync
            // report.
            std::printf("%sinjected unit %d\n", kPrefix, hero->id);
        }
    }
};

// The body of a client process. The parent hands over role, seat, port and frame count through
// environment variables; the client joins, plays and prints its final frame and state hash.
class EndToEndClient : public BattleScene {
protected:
    /// Polls the race link on this thread until `done` or 10 s.
    static bool Pump(const std::function<bool()>& done) {
        auto& net = client::Net::GNet::Net();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            {
                // The lock covers only the update and is released before the sleep, so other users
                // of the link are not held up while this thread waits.
                std::lock_guard lock(net.lockObject());
                net.UpdateUDP();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, so that something that arrived in the very last poll still counts.
        return done();
    }
    /// The race room's part: connect and validate the seat.
    static bool JoinRace(std::int32_t port, std::int32_t seat) {
        auto& net = client::Net::GNet::Net();
        auto& slots = client::Net::GProtocol::Slots();
        if (!net.Init() || !net.InitUDP()) return false;  // the send path is bound by Init
        MTLS::GameManager::serverIp = "127.0.0.1";
        MTLS::GameManager::serverPort = port;
        // The callbacks below write to these locals by reference, so they are taken off again once
        // the matching wait is over.
        std::atomic<bool> connected{false}, validated{false};
        net.onRSConnected = [&connected](std::int32_t) { connected = true; };
        if (!net.ConnectToRaceUdpServer("127.0.0.1", port)) {
            std::printf("%scannot connect to the race server\n", kPrefix);
            return false;
        }
        if (!Pump([&] { return connected.load(); })) {
            std::printf("%sno connection to the race server\n", kPrefix);
            return false;
        }
        net.onRSConnected = nullptr;
        // Installed before the request goes out so that the answer cannot be missed. A refusal
        // sets `validated` to false, which looks the same as no answer, so it ends in the timeout.
        slots.onProcessRC_ValidateRet.Set(
            [&validated](const auto& m, int, client::Net::PacketSender) { validated = m->bReturn; });
        if (!client::Net::SendCR_RaceValidate(net, 0, 0, 0, client::Net::SeRaceValidType::SRVT_RACE, seat, 0,
                                              0, "")) {
            std::printf("%scannot send the validation\n", kPrefix);
            return false;
        }
        const bool ok = Pump([&] { return validated.load(); });
        if (!ok) std::printf("%sthe race server did not validate seat %d\n", kPrefix, seat);
        // Both outcomes of the wait pass through here, because the handler refers to a local of
        // this function.
        slots.onProcessRC_ValidateRet.Set(nullptr);
        return ok;
    }
    /// Runs rendered frames in real time until the match reaches `frames` or stops on a desync.
    template <class Stream>
    void Play(Stream* stream, std::int32_t frames) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int afterStop = 0;
        // The loop ends at the wanted frame, after 60 s, or after 30 rendered frames with the
        // stream stopped. A desync halts the logic frame short of the target, so without the last
        // condition such a client would sit out the full minute.
        while (LogicTime::logicFrame() < frames && std::chrono::steady_clock::now() < end && afterStop < 30) {
            Frame(1.0f / 60.0f);
            if (stream->gameStop()) ++afterStop;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }
    // Prints the result line that Collect parses, for example "final 150" followed by a hash of 16
    // hex digits. Log lines are limited to desync and reconnect messages unless FRAY_E2E_ALL is
    // set.
    void Report() {
        const GameManager* manager = GameManager::gm();
        std::printf("%sfinal %d %016llx\n", kPrefix, LogicTime::logicFrame(),
                    static_cast<unsigned long long>(manager != nullptr ? manager->GetStateHash() : 0));
        for (const auto& e : log.entries())
            if (std::getenv("FRAY_E2E_ALL") != nullptr || e.text.find("Desync") != std::string::npos ||
                e.text.find("reconnect") != std::string::npos ||
                e.text.find("Reconnect") != std::string::npos)
                std::printf("%slog %s\n", kPrefix, e.text.c_str());
        // Output that goes to a file is buffered, so it is pushed out here before the scene is
        // torn down.
        std::fflush(stdout);
    }
};

TEST_F(EndToEndClient, Run) {
    const char* role = std::getenv("FRAY_E2E_ROLE");
    // In a normal run of the whole program this test is found as well, but without a role it has
    // nothing to do.
    if (role == nullptr) GTEST_SKIP() << "a client of the end-to-end checks; they start it";
    const std::int32_t seat = EnvInt("FRAY_E2E_SEAT", 0);
    const std::int32_t port = EnvInt("FRAY_E2E_PORT", 0);
    const std::int32_t frames = EnvInt("FRAY_E2E_FRAMES", 150);
    const std::int32_t inject = EnvInt("FRAY_E2E_INJECT", -1);
    const BattleLevel& battle = FindBattleLevel(std::getenv("FRAY_E2E_BATTLE"));
    const std::string mode = role;
    if (mode == "race") {
        // The seat has to be validated before the battle and the stream exist. If that fails, the
        // whole log is printed, because Report is never reached.
        const bool joined = JoinRace(port, seat);
        if (!joined)
            for (const auto& e : log.entries()) std::printf("%slog %s\n", kPrefix, e.text.c_str());
        ASSERT_TRUE(joined);
        battle.build(kSeed, true);
        MTLS::GameManager::set_playerId(seat);
    } else {
        // Parent and child both read the settings with Load, so the connect key does not have to
        // be passed in the environment. The port does, since the parent's server picks a free one.
        const auto settings = fray::devpeer::DevMatchSettings::Load();
        MTLS::GameManager::serverIp = "127.0.0.1";
        MTLS::GameManager::serverPort = port;
        MTLS::GameManager::connectKey = settings.connectKey;
        // Each seat gets a different hash key: 100 and 101.
        MTLS::GameManager::clientHashKey = 100 + seat;
        battle.build(kSeed, false);
    }
    // Both clients run the same script; only the one given FRAY_E2E_INJECT also gets the component
    // that moves a hero.
    MakeNode("Script")->AddComponent<ScriptedPlayers>();
    if (inject >= 0) MakeNode("Fault")->AddComponent<InjectedMove>()->atFrame = inject;
    if (mode == "race") {
        Play(MakeNode("Race")->AddComponent<NetWorkRCFrameStream>(), frames);
    } else {
        Play(MakeNode("Network")->AddComponent<NetworkFrameStream>(), frames);
    }
    Report();
}

// What the parent learns from one client. A frame of -1 and an empty hash mean that no "final"
// line was printed, so the client did not get as far as its report.
struct ClientResult {
    int code = -1;
    std::int32_t frame = -1;
    std::string hash;
    std::vector<std::string> logs;
    std::string output;
};

ClientResult Collect(ChildProcess& child, double seconds) {
    ClientResult r;
    // Waits for the process before reading, so that the output is complete.
    r.code = child.Wait(seconds);
    r.output = child.output();
    for (const std::string& line : child.Lines(kPrefix)) {
        if (line.rfind("final ", 0) == 0) {
            char hash[32] = {};
            // The width 31 leaves room for the terminating zero in the 32 byte buffer.
            std::sscanf(line.c_str(), "final %d %31s", &r.frame, hash);
            r.hash = hash;
        } else if (line.rfind("log ", 0) == 0) {
            r.logs.push_back(line.substr(4));
        } else {
            // Other lines are kept whole, such as "injected unit 7", which the desync check
            // searches for.
            r.logs.push_back(line);
        }
    }
    return r;
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// The parent side of the checks. A test starts a server in this process, launches two clients
// against it, waits for both and then compares their results with the server's counters.
class EndToEnd : public ::testing::TestWithParam<std::string> {
protected:
    std::unique_ptr<ChildProcess> Client(const std::string& role, std::int32_t seat, std::int32_t port,
                                         std::int32_t frames, std::int32_t inject = -1,
                                         bool allLogLines = false) {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a parameterized test contains a slash, which would act as a folder separator
        // in the file name below.
        std::replace(test.begin(), test.end(), '/', '_');
        std::filesystem::create_directories(FRAY_TEST_DATA_DIR);
        // Role, test and seat together keep the two clients of a check, and different checks, from
        // writing to the same file.
        const std::string out = std::string(FRAY_TEST_DATA_DIR) + "/e2e_" + role + "_" + test + "_" +
                                std::to_string(seat) + ".out";
        std::map<std::string, std::string> env = {{"FRAY_E2E_ROLE", role},
                                                  {"FRAY_E2E_SEAT", std::to_string(seat)},
                                                  {"FRAY_E2E_PORT", std::to_string(port)},
                                                  {"FRAY_E2E_FRAMES", std::to_string(frames)},
                                                  {"FRAY_E2E_BATTLE", GetParam()},
                                                  {"FRAY_LOG_QUIET", "1"}};
        // Left out when not wanted, so that the client falls back to -1 and adds no fault.
        if (inject >= 0) env["FRAY_E2E_INJECT"] = std::to_string(inject);
        if (allLogLines) env["FRAY_E2E_ALL"] = "1";
        // The filter makes the new process run the client test alone; without it the child would
        // start the checks again.
        return std::make_unique<ChildProcess>(std::vector<std::string>{"--gtest_filter=EndToEndClient.Run"},
                                              env, out);
    }
    std::unique_ptr<fray::devpeer::RaceServer> RaceServer(std::int32_t frames) {
        fray::devpeer::RaceServerOptions options;
        options.clients = 2;
        options.players = FindBattleLevel(GetParam()).players;
        // Frames count from 0, so a match of 150 frames ends with frame 149.
        options.endFrame = frames - 1;
        auto server = std::make_unique<fray::devpeer::RaceServer>(options);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(server->Listen());
        server->Start();
        return server;
    }
};

TEST_P(EndToEnd, TwoClientsThroughTheRaceServerEndEqual) {
    constexpr std::int32_t kFrames = 150;
    auto server = RaceServer(kFrames);
    // The race server has one port per client, and the seat is the index into the list.
    auto a = Client("race", 0, server->ports()[0], kFrames);
    auto b = Client("race", 1, server->ports()[1], kFrames);
    // Both processes are already running, so waiting for them one after the other does not
    // serialize the match.
    const ClientResult ra = Collect(*a, 90), rb = Collect(*b, 90);
    // The exit code comes first: a client that failed has no meaningful frame or hash, and its
    // output explains why.
    ASSERT_EQ(ra.code, 0) << ra.output;
    ASSERT_EQ(rb.code, 0) << rb.output;
    EXPECT_EQ(ra.frame, kFrames);
    EXPECT_EQ(rb.frame, kFrames);
    EXPECT_EQ(ra.hash, rb.hash);
    EXPECT_GE(server->reportsCompared(), 4) << "frames 0, 30, 60, 90 and 120 were compared by the server";
    EXPECT_EQ(server->desyncsSent(), 0);
}

TEST_P(EndToEnd, AClientWhoseLinkDropsForTwoSecondsCatchesUpAndEndsEqual) {
    // Longer than in the other checks, to leave room for two seconds of silence and for catching
    // up before the end.
    constexpr std::int32_t kFrames = 240;
    auto server = RaceServer(kFrames);
    auto a = Client("race", 0, server->ports()[0], kFrames);
    auto b = Client("race", 1, server->ports()[1], kFrames);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits until 45 frames are out, so that the link drops in the middle of the match and not
    // during the join. The time limit keeps a match that never starts from blocking the test.
    while (server->framesSent() < 45 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Index 1 is client b, so b's log is the one that must show the end of a reconnect.
    server->DropFor(1, 2.0);
    const ClientResult ra = Collect(*a, 90), rb = Collect(*b, 90);
    ASSERT_EQ(ra.code, 0) << ra.output;
    ASSERT_EQ(rb.code, 0) << rb.output;
    EXPECT_EQ(server->reconnects(), 1);
    EXPECT_TRUE(AnyContains(rb.logs, "Reconnect End")) << rb.output;
    EXPECT_EQ(ra.frame, kFrames);
    EXPECT_EQ(rb.frame, kFrames);
    EXPECT_EQ(ra.hash, rb.hash);
    EXPECT_EQ(server->desyncsSent(), 0);
}

TEST_P(EndToEnd, AChangeOnOneClientIsReportedAsADesyncNamingFrameUnitAndField) {
    constexpr std::int32_t kFrames = 150;
    auto server = RaceServer(kFrames);
    auto a = Client("race", 0, server->ports()[0], kFrames);
    // Frame 45 lies between the compared frames 30 and 60. The reports at 30 still agree, and the
    // one at 60 is the first to differ, which is why the message below names Frame60.
    auto b = Client("race", 1, server->ports()[1], kFrames, 45);
    const ClientResult ra = Collect(*a, 90), rb = Collect(*b, 90);
    ASSERT_EQ(ra.code, 0) << ra.output;
    ASSERT_EQ(rb.code, 0) << rb.output;
    EXPECT_EQ(server->desyncsSent(), 1);
    std::string unit;
    for (const std::string& l : rb.logs)
        if (l.rfind("injected unit ", 0) == 0) unit = l.substr(14);
    // Without an id the search text below would not name a unit, so a missing injection must stop
    // the test here.
    ASSERT_FALSE(unit.empty()) << rb.output;
    // Both clients have to report the desync, including the one whose state was not touched.
    for (const ClientResult* r : {&ra, &rb}) {
        EXPECT_TRUE(AnyContains(r->logs, "Network: Game Desync at Frame60: Dump Report Data")) << r->output;
        EXPECT_TRUE(
            AnyContains(r->logs, "Desync: unit " + unit + " of client 1 differs from client 0 in Pos"))
            << r->output;
        EXPECT_LT(r->frame, kFrames) << "the match stops at the frozen target";
    }
}

TEST_P(EndToEnd, TwoClientsThroughTheDevelopmentServerEndEqual) {
    constexpr std::int32_t kFrames = 150;
    auto settings = fray::devpeer::DevMatchSettings::Load();
    // The key from the settings is kept, but port 0 has the system choose a free one, which Listen
    // returns.
    settings.port = 0;
    fray::devpeer::LockstepServerOptions options;
    options.endFrame = kFrames - 1;
    fray::devpeer::LockstepServer server(settings, options);
    const std::int32_t port = server.Listen();
    ASSERT_GT(port, 0);
    server.Start();
    // Client a prints its full log: the connection and hash key lines contain neither "Desync" nor
    // "Reconnect" and would otherwise be filtered out.
    auto a = Client("devmatch", 0, port, kFrames, -1, true);
    auto b = Client("devmatch", 1, port, kFrames);
    const ClientResult ra = Collect(*a, 90), rb = Collect(*b, 90);
    ASSERT_EQ(ra.code, 0) << ra.output;
    ASSERT_EQ(rb.code, 0) << rb.output;
    EXPECT_EQ(ra.frame, kFrames);
    EXPECT_EQ(ra.hash, rb.hash);
    EXPECT_EQ(server.acceptedPeers(), 2);
    EXPECT_GE(server.reportsCompared(), 4);
    EXPECT_EQ(server.desyncsSent(), 0);
    EXPECT_TRUE(AnyContains(ra.logs, "Network Frame Stream: Connecting to 127.0.0.1:")) << ra.output;
    // The search covers the raw output, not just the collected lines, so text printed outside the
    // log counts too.
    EXPECT_EQ(ra.output.find(settings.connectKey), std::string::npos) << "the key is never logged";
    // Makes sure that at least one such line exists; otherwise the loop below could pass without
    // checking anything.
    ASSERT_TRUE(AnyContains(ra.logs, "Send Hash Key"));
    for (const std::string& line : ra.logs)
        if (line.find("Hash Key") != std::string::npos) {
            // Compared as a whole, so that a value appended to the line would fail.
            EXPECT_EQ(line, "Send Hash Key") << "nor the client's hash key";
        }
}

// Each name listed here runs the four checks with that battle. The name also becomes the end of
// the test name, where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Battles, EndToEnd, ::testing::Values(std::string("ScriptedBattle")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
