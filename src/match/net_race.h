// The race-server stream of a battle. Records that the race server relays (in SeRC_RacePack and,
// after a reconnect, SeRC_ReconPack) are reassembled and turned into frame entries on the thread that
// polls the race link; the main loop runs a frame once its record has arrived and a match clock minus
// an adaptive input delay has reached it. Every command of the battle, the player's own included,
// takes effect only once the server relays it. The stream also sends a state report every 30 logic
// frames, keeps a pick thread polling the race link, reconnects after the link drops and freezes the
// match when the server reports a desync.
//
// Threads and locks: the pick thread polls the race link under the hub's lock, and record processing
// inside the poll takes the buffCmd lock and inside it the frameList lock. The main thread takes the
// frameList lock alone to read an entry, the buffCmd lock alone to copy its commands, and the hub's
// lock alone to send. Flags that cross threads are atomics written by one thread at a time.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/int_arith.h"
#include "core/logic_manager.h"
#include "core/logic_time.h"
#include "engine/format.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "match/frame_stream.h"
#include "match/game_manager.h"
#include "match/input_command.h"
#include "match/link_clock.h"
#include "match/race_cmd.h"
#include "match/race_hooks.h"
#include "match/thread_runner.h"
#include "net/client_net.h"
#include "net/match_flags.h"
#include "net/protocol/protocol_binding.h"
#include "net/protocol/protocol_send.h"

template <class T>
class NetRace : public MTLS::FrameStream<T> {
public:
    using Command = typename MTLS::FrameStream<T>::Command;
    using CommandFrame = typename MTLS::FrameStream<T>::CommandFrame;

    enum class RaceState : std::int32_t {
        eRT_Unknow = 0,
        eRT_Running = 1,
        eRT_Reconn = 2,
        eRT_Reconning = 3
    };

    /// Results of ProcessRaceCMD.
    static constexpr int kFrameClosed = 1;
    static constexpr int kNothing = 0;
    static constexpr int kFailed = -1;
    /// A record that is not a frame was consumed; the next one may be processed at once.
    static constexpr int kSkipped = 2;

    // Authored tuning.
    std::int32_t tryReconnectCount = 300;
    std::int32_t pickInterval = 8;
    std::int32_t bufferFixInterval = 150;
    std::int32_t checkPositionLow = 15;
    std::int32_t checkPositionHigh = 135;
    std::int32_t bufferFixThresholdPositive = 2;
    std::int32_t bufferFixThresholdMinus = 0;
    std::int32_t insertTimes = 5;
    /// Disables reconnecting; nothing in the match sets it.
    std::atomic<bool> noTryReconnect{false};

    /// Whether a stream starts its pick thread when it starts (tests drive the polls themselves).
    static inline bool startPickThread = true;

    // State, readable from any thread.
    std::int32_t streamFrame() const { return m_streamFrame.load(); }
    std::int32_t receivedBytes() const { return m_receivedBytes.load(); }
    bool gameStart() const { return m_gameStart.load(); }
    bool gameStop() const { return m_gameStop.load(); }
    bool bSrvGameStart() const { return m_srvGameStart.load(); }
    bool onReconnecting() const { return m_onReconnecting.load(); }
    bool bSendPing() const { return m_sendPing.load(); }
    RaceState raceState() const { return m_raceState.load(); }
    std::int32_t reconnectTimes() const { return m_reconnectTimes.load(); }
    GameNetworkStatus networkStatus() const { return m_status.load(); }
    // Main-thread state.
    double targetTime() const { return m_targetTime; }
    std::int32_t targetFrame() const { return m_targetFrame; }
    float bufferFixTime() const { return m_bufferFixTime; }
    float bufferFixTime_Next() const { return m_bufferFixTimeNext; }
    bool insertRun() const { return m_insertRun; }
    std::size_t fixSamples() const { return m_fixes.size(); }
    const MatchStopwatch& stopwatch() const { return m_stopwatch; }

    void Awake() override {
        MTLS::FrameStream<T>::Awake();
        initProtoclHandle();
    }
    void Start() override {
        RefreshMainThreadView();
        if (!RaceHooks::sessionInstalled()) MTLS::GameManager::LoadGame();
        if (startPickThread) m_pickThread = std::thread([this] { PickThreadLoop(); });
    }
    /// The per-frame callback: marks the game started once the START record has been processed;
    /// without a session, polls the race link on the main thread until then.
    void Update() override {
        RefreshMainThreadView();
        if (m_srvGameStart && !m_gameStart) {
            m_gameStart = true;
            m_raceState = RaceState::eRT_Running;
        }
        if (!m_srvGameStart && !RaceHooks::sessionInstalled()) {
            client::Net::ClientNet& net = Net();
            std::lock_guard lock(net.lockObject());
            net.UpdateUDP();
        }
    }
    void OnDestroy() override {
        MTLS::FrameStream<T>::OnDestroy();
        engine::Debug::Log("On Net Race Destroy");
        m_pickEnd = true;
        if (m_pickThread.joinable()) {
            m_pickThread.join();  // it drops the race link on its way out
        } else {
            client::Net::ClientNet& net = Net();
            std::lock_guard lock(net.lockObject());
            engine::Debug::Log("NetRace OnDestroy");
            net.DisconnectUDP();
        }
        RemoveProtocolHandle();
    }

    /// Appends a record block and turns every complete, due frame record into a frame entry.
    void PushAndProcessRaceCMD(std::span<const std::uint8_t> data, std::int32_t iSize) {
        if (iSize < 0 || static_cast<std::size_t>(iSize) > data.size()) {
            engine::Debug::LogError(
                engine::Format("Race pack of {0} bytes claims {1}; dropped", data.size(), iSize));
            return;
        }
        m_receivedBytes = intarith::Add(m_receivedBytes.load(), iSize);
        _frameCMDBuffer.pushData(data, iSize);
        for (;;) {
            const int result = ProcessRaceCMD(m_streamFrame + 1);
            if (result == kSkipped) continue;
            if (result != kFrameClosed) break;
            CloseFrame();
        }
    }

    /// Decodes at most one record: kFrameClosed when it closed a frame, kSkipped when a record that
    /// is not a frame was consumed, kNothing when nothing (more) can be done now.
    int ProcessRaceCMD(std::int32_t iMaxFrame) {
        const std::optional<Race::RaceCMD> ready = _frameCMDBuffer.GetRaceCMD(iMaxFrame);
        if (!ready) {
            NoteStall(iMaxFrame);
            return kNothing;
        }
        m_loggedStall = false;
        const Race::RaceCMD head = *ready;
        const std::int32_t expected = m_streamFrame + 1;
        switch (head.kind()) {
            case Race::ERaceCMD::ER_FRAME:
                _frameCMDBuffer.ConsumeFront();
                if (head.m_iFrame != expected)
                    engine::Debug::LogError(
                        engine::Format("Expecting {0} but receive frame {1}", expected, head.m_iFrame));
                return kFrameClosed;
            case Race::ERaceCMD::ER_START:
                _frameCMDBuffer.ConsumeFront();
                OnGameStart();
                return kNothing;  // the records behind START wait for the next pack
            case Race::ERaceCMD::ER_PlayerLeave:
                _frameCMDBuffer.ConsumeFront();
                engine::Debug::Log(engine::Format("PlayerLeave Seat : {0}", head.m_Param));
                return kFrameClosed;
            case Race::ERaceCMD::ER_SyncCMD:
                BufferSyncRecord(head);
                _frameCMDBuffer.ConsumeFront();
                return kFrameClosed;
            default:
                // Robot owner (the owner message already activates the bot), end of race, or a kind
                // this client does not know: consumed whole and skipped; not a frame.
                if (head.kind() != Race::ERaceCMD::ER_ROBOT_OWNER && head.kind() != Race::ERaceCMD::ER_END)
                    engine::Debug::LogWarning(engine::Format(
                        "Race record of unknown kind {0} ({1} bytes) skipped", head.m_iCmd, head.m_iDataLen));
                _frameCMDBuffer.ConsumeFront();
                return kSkipped;
        }
    }

    /// Reaction to the START record.
    void OnGameStart() {
        if (RaceHooks::stopPingUdpThread)
            engine::GuardedCall("RaceHooks.stopPingUdpThread", [] { RaceHooks::stopPingUdpThread(); });
        m_stopwatch.Start();  // before the flag that lets the main loop read it
        m_srvGameStart = true;
        if (RaceHooks::onGameStart) {
            engine::GuardedCall("RaceHooks.onGameStart", [] { RaceHooks::onGameStart(); });
        } else {
            ThreadRunner::Run([] {
                if (MTLS::GameManager::instance() != nullptr) MTLS::GameManager::StartGame();
            });
        }
        engine::Debug::Log("Network: Game Start");
    }

    /// This client now runs the bot of seat `id` (on the main thread) and uploads its commands. Called
    /// on the polling thread: the hand-over reaches the stream through its token, never an engine handle.
    void OnStartControlBot(std::int32_t id) {
        const std::shared_ptr<Token> token = m_token;
        ThreadRunner::Run([token, id] {
            if (NetRace* stream = token->stream.load()) stream->m_botSeats.insert(id);
            GameManager::ActivatePlayerAI(id);
        });
    }

    /// The input-delay tuner, once per rendered frame while the target moves.
    void CheckFixTime() {
        const std::int32_t steps = std::max(insertTimes, 1);
        if (m_insertRun) {
            const float t = static_cast<float>(m_insertCount + 1) / static_cast<float>(steps);
            m_bufferFixTime = engine::Mathf::Lerp(m_bufferFixTime, m_bufferFixTimeNext, t);
            if (++m_insertCount >= steps) {
                m_insertCount = 0;
                m_insertRun = false;
            }
            return;
        }
        m_fixes.push_back(intarith::Sub(m_streamFrame.load(), m_targetFrame));
        if (static_cast<std::int32_t>(m_fixes.size()) < std::max(bufferFixInterval, 1)) return;
        std::sort(m_fixes.begin(), m_fixes.end());
        const auto at = [this](std::int32_t i) {
            return m_fixes[static_cast<std::size_t>(
                std::clamp<std::int32_t>(i, 0, static_cast<std::int32_t>(m_fixes.size()) - 1))];
        };
        const float rate = static_cast<float>(std::max(LogicTime::logicTickRate, 1));
        const std::int32_t low = at(checkPositionLow);
        const std::int32_t high = at(checkPositionHigh);
        bool adjust = false;
        if (low > bufferFixThresholdPositive) {
            m_bufferFixTimeNext =
                m_bufferFixTime - static_cast<float>(low - bufferFixThresholdPositive) / rate;
            adjust = true;
        } else if (high < bufferFixThresholdMinus) {
            m_bufferFixTimeNext = m_bufferFixTime - static_cast<float>(high - bufferFixThresholdMinus) / rate;
            adjust = true;
        }
        if (adjust) {
            m_insertCount = 0;
            m_insertRun = true;
        }
        m_fixes.clear();
    }

    /// One pass of the pick thread: a poll of the race link, then a ping when one is due.
    void PollOnce() {
        client::Net::ClientNet& net = Net();
        {
            std::lock_guard lock(net.lockObject());
            net.UpdateUDP();
        }
        const double now = m_stopwatch.ElapsedSeconds();
        const RaceState state = m_raceState;
        if (now - m_lastPingTime >= 1.0 &&
            (state == RaceState::eRT_Running || state == RaceState::eRT_Reconning) && m_sendPing) {
            client::Net::SendCR_Ping(net, "");
            m_lastPingTime = now;
            m_sendPing = false;
        }
    }

    // Race handlers (they run inside the poll of the race link).
    void onRSDisconnect(std::int32_t iCode, std::int32_t) {
        engine::Debug::Log("onRSDisconnect: " + std::to_string(iCode));
        if (m_finished) {
            engine::Debug::Log("finishdata != null");
            return;
        }
        Show(GameNetworkStatus::Disconnect);
        if (m_reconnectTimes < tryReconnectCount && !noTryReconnect && m_gameStart) {
            engine::Debug::Log("Enter TryReconnect Times:" + std::to_string(m_reconnectTimes));
            if (ReConnect()) {
                ++m_reconnectTimes;
                return;
            }
        }
        engine::Debug::Log(engine::Format(
            "reconnectTimes:{0} tryReconnectCount:{1} noTryReconnet:{2} gameStart:{3}",
            m_reconnectTimes.load(), tryReconnectCount, noTryReconnect.load(), m_gameStart.load()));
        Show(GameNetworkStatus::LostConnection);
    }

    /// One reconnect attempt; the next is made only when the link-loss notice comes again.
    bool ReConnect() {
        if (m_raceState == RaceState::eRT_Running) {
            m_raceState = RaceState::eRT_Reconn;
            m_sendPing = true;
        }
        Show(GameNetworkStatus::TryReconnect);
        client::Net::ClientNet& net = Net();
        const std::shared_ptr<Token> token = m_token;
        net.onRSConnected = [token](std::int32_t idx) {
            if (NetRace* stream = token->stream.load()) stream->onRSConnected(idx);
        };
        engine::Debug::Log("Quit TryReconnect Times:" + std::to_string(m_reconnectTimes));
        const std::string ip = MTLS::GameManager::serverIp;
        const std::int32_t port = MTLS::GameManager::serverPort;
        return client::Net::MatchFlags::bTcp ? net.ConnectToRaceServer(ip, port)
                                             : net.ConnectToRaceUdpServer(ip, port);
    }

    void onRSConnected(std::int32_t) {
        client::Net::ClientNet& net = Net();
        net.onRSConnected = nullptr;  // the hub called a copy
        engine::Debug::Log(engine::Format("reconnect Offset : {0}, Frame {1}", m_receivedBytes.load(),
                                          m_streamFrame.load() + 1));
        client::Net::SendCR_RaceValidate(net, RaceDatInfo::playerID, RaceDatInfo::raceRoomID,
                                         RaceDatInfo::raceKey, client::Net::SeRaceValidType::SRVT_RECON,
                                         m_localPlayerId.load(), m_receivedBytes.load(),
                                         static_cast<std::uint32_t>(m_streamFrame.load() + 1), "");
    }

    void ProcessValidateRet(bool bReturn) {
        const RaceState state = m_raceState;
        engine::Debug::Log(engine::Format("pt.bReturn:{0} _raceState:{1} RaceState.eRT_Reconn:eRT_Reconn",
                                          bReturn ? "True" : "False", StateName(state)));
        if (!bReturn && state == RaceState::eRT_Reconn) engine::Debug::Log("Can Not Reconnect!!");
    }

    void ProcessReconResult(client::Net::SeReconResultType result, std::int32_t iData) {
        using client::Net::SeReconResultType;
        switch (result) {
            case SeReconResultType::SRRT_BEGIN:
                m_onReconnecting = true;
                m_reconnectTimes = 0;
                m_raceState = RaceState::eRT_Reconning;
                Show(GameNetworkStatus::ReconnectStart);
                engine::Debug::Log("Reconnect Begin onReconnecting:True");
                break;
            case SeReconResultType::SRRT_END:
                m_onReconnecting = false;
                m_sendPing = true;
                m_raceState = RaceState::eRT_Running;
                Show(GameNetworkStatus::Normal);
                engine::Debug::Log("Reconnect End onReconnecting:False");
                break;
            case SeReconResultType::SRRT_RACE_TIME:
                engine::Debug::Log(engine::Format("Reconnect SRRT_RACE_TIME CurFrame:{0}", iData));
                break;
            case SeReconResultType::SRRT_RACE_OVER:
                Show(GameNetworkStatus::Disconnect);
                engine::Debug::Log("Reconnect SRRT_RACE_OVER");
                break;
            default:
                break;
        }
    }

    void ProcessPing() { m_sendPing = true; }

    /// The server's desync report: freezes the target and compares the clients' reports.
    void OnGameDesync(const client::Net::SeRC_RaceReportDeSyn& msg) {
        m_gameStop = true;
        engine::Debug::LogError(
            engine::Format("Network: Game Desync at Frame{0}: Dump Report Data", msg.dwFrame));
        std::vector<std::vector<std::uint8_t>> reports;
        bool intact = true;
        for (std::size_t i = 0; i < msg.gameData.size(); ++i) {
            const auto& entry = msg.gameData[i];
            if (entry.iSize < 0 || static_cast<std::size_t>(entry.iSize) > entry.gameData.size()) {
                engine::Debug::LogError(
                    engine::Format("Desync report {0} claims {1} bytes of {2}; not compared", i, entry.iSize,
                                   entry.gameData.size()));
                intact = false;
                break;
            }
            reports.emplace_back(entry.gameData.begin(), entry.gameData.begin() + entry.iSize);
        }
        // The comparison reads the match driver, so it runs on the main thread.
        if (intact) ThreadRunner::Run([reports] { MTLS::GameManager::PrintReportData(reports); });
        Show(GameNetworkStatus::Desync);
    }

protected:
    void OnGameLoadedInternal() override {
        engine::Debug::Log("Network Frame Stream: Send Game Loaded");
        if (!RaceHooks::sessionInstalled())
            client::Net::SendCR_RaceLoadEnd(Net(), client::Net::SeRaceLoadType::SRLT_DEFAULT, 100, "");
    }

    bool LoopControlEnterInternal(std::int32_t) override {
        if (!m_gameStart) return false;
        if (m_gameStop) return true;
        m_targetTime = m_stopwatch.ElapsedSeconds() - static_cast<double>(m_bufferFixTime);
        m_targetFrame = intarith::DoubleToInt(m_targetTime * static_cast<double>(LogicTime::logicTickRate));
        CheckFixTime();
        return true;
    }

    bool ExecuteFrameInternal(std::int32_t) override {
        const std::int32_t frame = LogicTime::logicFrame();
        const std::int32_t rate = std::max(LogicTime::logicTickRate, 1);
        if (m_targetFrame < frame) {
            Compensate(static_cast<float>(m_targetTime) -
                       static_cast<float>(frame) / static_cast<float>(rate));
            return false;
        }
        if (m_streamFrame < frame) {
            Compensate(0.0f);
            return false;
        }
        CommandFrame entry;
        if (!this->ReadFrame(frame, entry)) return false;
        if (entry.count >= 1) {
            std::vector<Command> commands;
            if (this->ReadCommands(entry, frame, commands) && !this->Deliver(commands)) return false;
        }
        if (!m_onReconnecting) this->ReportFrame(frame);
        return true;
    }

    /// Records the report with the driver (state hash, journal) and sends its bytes to the server.
    void OnGameReport(std::int32_t frame) override {
        const engine::Ref<NetRace> self(this);
        MTLS::GameManager::RecordFrameReport(frame);
        if (!self) return;
        const MTLS::GameManager* driver = MTLS::GameManager::instance();
        if (driver == nullptr) return;
        const std::vector<std::uint8_t>& data = driver->lastFrameReport().data;
        client::Net::SendCR_RaceReportSyn(Net(), static_cast<std::uint32_t>(frame), 10000,
                                          static_cast<std::int32_t>(data.size()), data, "");
    }

    /// Uploads a command of the local player (robot index 255) or of a bot this client runs.
    void AddCommandInternal(std::int32_t playerId, const T& command) override {
        std::uint8_t robot = 255;
        if (playerId != m_localPlayerId) {
            if (m_botSeats.count(playerId) == 0) {
                if (m_refusedSeats.insert(playerId).second)
                    engine::Debug::LogWarning(engine::Format(
                        "Command for player {0} not sent: this client plays neither that player nor its bot",
                        playerId));
                return;
            }
            robot = static_cast<std::uint8_t>(playerId & 0xFF);
        }
        const std::vector<std::uint8_t> bytes = CommandToBytes(command);
        client::Net::SendCR_RaceCmd(Net(), robot, static_cast<std::int32_t>(bytes.size()), bytes, "");
    }

    virtual std::vector<std::uint8_t> CommandToBytes(const T& command) = 0;
    virtual T BytesToCommand(std::span<const std::uint8_t> bytes) = 0;

    static client::Net::ClientNet& Net() { return client::Net::GNet::Net(); }

private:
    /// What the link's handlers reach: cleared when the stream goes, so a late packet finds nothing.
    struct Token {
        std::atomic<NetRace*> stream;
    };

    void initProtoclHandle() {
        m_token = std::make_shared<Token>();
        m_token->stream = this;
        const std::shared_ptr<Token> token = m_token;
        auto& slots = client::Net::GProtocol::Slots();
        auto with = [token](auto&& body) {
            if (NetRace* stream = token->stream.load()) body(*stream);
        };
        client::Net::ClientNet& net = Net();
        {
            std::lock_guard lock(net.lockObject());
            net.onRSDisconnect = [with](std::int32_t code, std::int32_t param) {
                with([&](NetRace& s) { s.onRSDisconnect(code, param); });
            };
        }
        slots.onProcessRC_RacePack.Set([with](const auto& m, int, client::Net::PacketSender) {
            with([&](NetRace& s) { s.PushAndProcessRaceCMD(m->acData, m->iSize); });
        });
        slots.onProcessRC_ReconPack.Set([with](const auto& m, int, client::Net::PacketSender) {
            with([&](NetRace& s) { s.PushAndProcessRaceCMD(m->acData, m->iSize); });
        });
        slots.onProcessRC_RaceReportDeSyn.Set([with](const auto& m, int, client::Net::PacketSender) {
            with([&](NetRace& s) { s.OnGameDesync(*m); });
        });
        slots.onProcessRC_RaceRobotOwnerInfo.Set([with](const auto& m, int, client::Net::PacketSender) {
            with([&](NetRace& s) { s.OnStartControlBot(m->dwRobotSeat); });
        });
        slots.onProcessRC_ReconResult.Set([with](const auto& m, int, client::Net::PacketSender) {
            with([&](NetRace& s) { s.ProcessReconResult(m->eResult, m->iData); });
        });
        slots.onProcessRC_LogicPingRet.Set([with](const auto&, int, client::Net::PacketSender) {
            with([](NetRace& s) { s.ProcessPing(); });
        });
        slots.onProcessRC_ValidateRet.Set([with](const auto& m, int, client::Net::PacketSender) {
            with([&](NetRace& s) { s.ProcessValidateRet(m->bReturn); });
        });
        s_slotOwner = m_token.get();
    }

    /// Clears the handlers unless a newer stream has replaced them.
    void RemoveProtocolHandle() {
        if (!m_token) return;
        m_token->stream = nullptr;
        if (s_slotOwner != m_token.get()) return;
        s_slotOwner = nullptr;
        auto& slots = client::Net::GProtocol::Slots();
        slots.onProcessRC_RacePack.Set(nullptr);
        slots.onProcessRC_ReconPack.Set(nullptr);
        slots.onProcessRC_RaceReportDeSyn.Set(nullptr);
        slots.onProcessRC_RaceRobotOwnerInfo.Set(nullptr);
        slots.onProcessRC_ReconResult.Set(nullptr);
        slots.onProcessRC_LogicPingRet.Set(nullptr);
        slots.onProcessRC_ValidateRet.Set(nullptr);
        client::Net::ClientNet& net = Net();
        std::lock_guard lock(net.lockObject());
        net.onRSDisconnect = nullptr;
        net.onRSConnected = nullptr;
    }

    void PickThreadLoop() {
        engine::GuardedCall("Pick Thread", [this] {
            while (!m_gameStart && !m_pickEnd) SleepMilliseconds(pickInterval);
            while (!m_pickEnd) {
                PollOnce();
                SleepMilliseconds(pickInterval);
            }
        });
        engine::GuardedCall("Pick Thread", [] {
            client::Net::ClientNet& net = Net();
            std::lock_guard lock(net.lockObject());
            engine::Debug::Log("PickThreadLoop DisconnectUDP");
            net.DisconnectUDP();
        });
        engine::Debug::Log("Pick Thread End");
    }

    /// The pending sync commands of the front record, under the buffCmd lock. A record whose entries
    /// do not fit its data, or whose command bytes cannot be read, is dropped whole: its frame still
    /// closes, without commands.
    void BufferSyncRecord(const Race::RaceCMD& head) {
        std::vector<Race::ClientSyncDat> entries;
        std::vector<Command> decoded;
        bool intact = Race::DecodeSyncEntries(_frameCMDBuffer.FrontData(), head.m_Param, entries);
        for (const Race::ClientSyncDat& entry : entries) {
            if (!intact) break;
            intact = engine::GuardedCall("BytesToCommand", [&] {
                decoded.push_back(Command{entry.m_iSeat, BytesToCommand(entry.m_data)});
            });
        }
        if (!intact) {
            engine::Debug::LogError(
                engine::Format("Sync record of frame {0} with {1} entries in {2} bytes is malformed; "
                               "its commands are dropped",
                               head.m_iFrame, head.m_Param, head.m_iDataLen));
            return;
        }
        for (const Command& command : decoded) {
            std::lock_guard lock(this->m_buffCmdLock);
            this->buffCmd.push_back(command);
        }
    }

    /// The pending commands become the next frame's entry; streamFrame moves only after it is listed.
    void CloseFrame() {
        const std::int32_t next = m_streamFrame + 1;
        this->Recycle(this->TakeBufferedAsFrame(next));
        m_streamFrame = next;
    }

    void NoteStall(std::int32_t expected) {
        if (m_loggedStall || !_frameCMDBuffer.FrontComplete()) return;
        m_loggedStall = true;
        engine::Debug::LogWarning(engine::Format("Frame record {0} waits at the front: expecting frame {1}",
                                                 _frameCMDBuffer.head().m_iFrame, expected));
    }

    void Show(GameNetworkStatus status) {
        m_status = status;
        if (RaceHooks::showNetworkStatus)
            engine::GuardedCall("RaceHooks.showNetworkStatus",
                                [status] { RaceHooks::showNetworkStatus(status); });
    }

    /// Main-thread facts the pick thread reads: the local player and whether the match has finished.
    void RefreshMainThreadView() {
        if (MTLS::GameManager::instance() != nullptr) m_localPlayerId = MTLS::GameManager::playerId();
        m_finished = GameManager::finishData() != nullptr;
    }

    static void Compensate(float offset) {
        if (LogicManager* manager = LogicManager::instance()) manager->SetCompensiteUpdateTime(offset);
    }

    static const char* StateName(RaceState state) {
        switch (state) {
            case RaceState::eRT_Running:
                return "eRT_Running";
            case RaceState::eRT_Reconn:
                return "eRT_Reconn";
            case RaceState::eRT_Reconning:
                return "eRT_Reconning";
            default:
                return "eRT_Unknow";
        }
    }

    static inline std::atomic<const Token*> s_slotOwner{nullptr};

    Race::RaceCMDBuffer _frameCMDBuffer;
    std::shared_ptr<Token> m_token;
    std::atomic<std::int32_t> m_streamFrame{-1};
    std::atomic<std::int32_t> m_receivedBytes{0};
    std::atomic<bool> m_srvGameStart{false};
    std::atomic<bool> m_gameStart{false};
    std::atomic<bool> m_gameStop{false};
    std::atomic<bool> m_pickEnd{false};
    std::atomic<bool> m_onReconnecting{false};
    std::atomic<bool> m_sendPing{true};
    std::atomic<bool> m_finished{false};
    std::atomic<RaceState> m_raceState{RaceState::eRT_Unknow};
    std::atomic<std::int32_t> m_reconnectTimes{0};
    std::atomic<std::int32_t> m_localPlayerId{0};
    std::atomic<GameNetworkStatus> m_status{GameNetworkStatus::Normal};
    MatchStopwatch m_stopwatch;
    double m_lastPingTime = 0.0;
    double m_targetTime = 0.0;
    std::int32_t m_targetFrame = 0;
    float m_bufferFixTime = 0.0f;
    float m_bufferFixTimeNext = 0.0f;
    std::vector<std::int32_t> m_fixes;
    std::int32_t m_insertCount = 0;
    bool m_insertRun = false;
    bool m_loggedStall = false;
    std::set<std::int32_t> m_botSeats;
    std::set<std::int32_t> m_refusedSeats;
    std::thread m_pickThread;
};

/// The race-server stream of battles.
class NetWorkRCFrameStream : public NetRace<InputCommand> {
protected:
    std::vector<std::uint8_t> CommandToBytes(const InputCommand& command) override;
    InputCommand BytesToCommand(std::span<const std::uint8_t> bytes) override;
};
