// The frame stream of a battle on the development match path: a lockstep server relays every
// client's input per frame in GAME_SYNC messages over a reliable, ordered UDP link. Everything runs on
// the main thread: the link's events arrive inside the polls made by the per-frame callback (before
// the start) and by LoopControlEnter (after it), under the lock on the link.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/int_arith.h"
#include "core/logic_manager.h"
#include "core/logic_time.h"
#include "engine/format.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "match/dev_link.h"
#include "match/dev_match_proto.h"
#include "match/frame_stream.h"
#include "match/input_command.h"
#include "match/link_clock.h"
#include "match/match_driver.h"

namespace MTLS {

template <class T>
class NetworkFrameStream : public FrameStream<T> {
public:
    using Command = typename FrameStream<T>::Command;
    using Code = LockstepProto::LockstepMessage;

    /// Input delay in frames (authored).
    std::int32_t buffFrame = 0;

    std::int32_t streamFrame() const { return m_streamFrame; }
    bool gameCreate() const { return m_gameCreate; }
    bool gameStart() const { return m_gameStart; }
    bool gameStop() const { return m_gameStop; }
    std::int32_t gameReportIndex() const { return m_gameReportIndex; }
    double targetTime() const { return m_targetTime; }
    std::int32_t targetFrame() const { return m_targetFrame; }
    DevLink* link() { return m_channel ? m_channel->link.get() : nullptr; }

    void Awake() override {
        FrameStream<T>::Awake();
        m_streamFrame = -1;
        m_channel = std::make_shared<Channel>();
        m_channel->stream = this;
        m_channel->link = DevLink::Create();
        // The handlers hold the channel weakly: it owns the link that owns them.
        const std::weak_ptr<Channel> channel = m_channel;
        DevLink::Handlers handlers;
        handlers.connected = [channel] {
            if (const auto ch = channel.lock(); ch && ch->stream != nullptr) ch->stream->OnPeerConnected();
        };
        handlers.received = [channel](std::span<const std::uint8_t> packet) {
            if (const auto ch = channel.lock(); ch && ch->stream != nullptr) ch->stream->OnNetReceive(packet);
        };
        handlers.disconnected = [channel](std::int32_t reason) {
            if (const auto ch = channel.lock(); ch && ch->stream != nullptr)
                ch->stream->OnPeerDisconnected(reason);
        };
        m_channel->link->SetHandlers(std::move(handlers));
        const std::string ip = GameManager::serverIp;
        const std::int32_t port = GameManager::serverPort;
        {
            std::lock_guard lock(m_channel->lock);
            if (!m_channel->link->Connect(ip, port, GameManager::connectKey))
                engine::Debug::LogError(
                    engine::Format("Network Frame Stream: cannot connect to {0}:{1}", ip, port));
        }
        engine::Debug::Log(engine::Format("Network Frame Stream: Connecting to {0}:{1}", ip, port));
    }
    /// Before the start the stream polls its link itself, once per rendered frame.
    void Update() override {
        if (!m_gameStart) Poll();  // nothing after: a handler may destroy the stream
    }
    /// A handler may destroy the stream inside a poll: the link is then stopped once the poll returns.
    void OnDestroy() override {
        FrameStream<T>::OnDestroy();
        if (!m_channel) return;
        std::lock_guard lock(m_channel->lock);
        m_channel->stream = nullptr;
        if (m_channel->polling) {
            m_channel->stopRequested = true;
        } else {
            m_channel->link->Stop();
        }
    }
    void VisitFields(engine::FieldVisitor& v) override {
        FrameStream<T>::VisitFields(v);
        v.Field("buffFrame", buffFrame);
    }

    /// One received message.
    void OnNetReceive(std::span<const std::uint8_t> packet) {
        const std::optional<DevMessage::Message> message = DevMessage::Read(packet);
        if (!message) {
            engine::Debug::LogError(
                engine::Format("Receive Invalid Lockstep Proto: a packet of {0} bytes", packet.size()));
            return;
        }
        engine::GuardedCall("OnNetReceive", [&] { Dispatch(*message); });
    }

    /// The match driver's calls may run code that ends the stream (a listener of the player list):
    /// nothing of it is touched after it has gone.
    void OnGameCreate(const LockstepProto::GameCreateMessage& msg) {
        const engine::Ref<NetworkFrameStream> self(this);
        m_gameCreate = true;
        if (msg.reportInterval > 0) {
            this->reportInterval = msg.reportInterval;
        } else {
            engine::Debug::LogError(
                engine::Format("Report interval {0} refused; reports stay every {1} frames",
                               msg.reportInterval, this->reportInterval));
        }
        GameManager::set_randomSeed(msg.randomSeed);
        GameManager::set_playerId(msg.clientId);
        GameManager::SetClientData(msg.clientData);
        if (!self) return;
        GameManager::SetGameData(msg.gameData);
        if (!self) return;
        GameManager::LoadGame();
        engine::Debug::Log(engine::Format("Network: Game Create as Id {0}", msg.clientId));
    }

    /// Only GAME_START starts the match.
    void OnGameStart() {
        if (m_gameStart) return;
        m_gameStart = true;
        m_stopwatch.Start();
        GameManager::StartGame();
        engine::Debug::Log("Network: Game Start");
    }

    /// A frame's commands, which become the next frame whatever its number says.
    void OnGameSync(const LockstepProto::GameSyncMessage& msg) {
        const std::int32_t expected = m_streamFrame + 1;
        if (msg.frame != expected)
            engine::Debug::LogError(
                engine::Format("Expecting {0} but receive frame {1}", expected, msg.frame));
        std::vector<Command> commands;
        for (const LockstepProto::SyncCommand& c : msg.commands) {
            const bool decoded = engine::GuardedCall("BytesToCommand", [&] {
                commands.push_back({c.clientId, BytesToCommand(c.inputData)});
            });
            if (!decoded) {
                engine::Debug::LogError(
                    engine::Format("Sync of frame {0} holds a command that cannot be read; its "
                                   "commands are dropped",
                                   msg.frame));
                commands.clear();
                break;
            }
        }
        for (const Command& c : commands) this->Buffer(c.playerId, c.data);
        this->TakeBufferedAsFrame(expected);
        m_streamFrame = expected;
        if (this->frameCount() != m_streamFrame + 1)
            engine::Debug::LogError(engine::Format("FrameList Count {0} != streamFrame {1} + 1 ",
                                                   this->frameCount(), m_streamFrame));
    }

    void OnGameDesync(const LockstepProto::GameDesyncMessage& msg) {
        m_gameStop = true;
        GameManager::OnDesync();  // nothing of the stream after it
        engine::Debug::LogError(engine::Format("Network: Game Desync at {0}: Dump Report Data", msg.index));
        GameManager::PrintReportData(msg.reportDatas);
    }

    void OnGameStop() {
        m_gameStop = true;
        engine::Debug::Log("Network: Game Stop");
    }

protected:
    void OnGameLoadedInternal() override {
        SendMessage(Code::GAME_LOADED, DevMessage::kNoRecord);
        engine::Debug::Log("Network Frame Stream: Send Game Loaded");
    }

    /// Sends a command of the local player; the server attributes every input to its sender, so a
    /// command of any other player is refused instead of being played as the local player's.
    void AddCommandInternal(std::int32_t playerId, const T& command) override {
        const std::int32_t local = GameManager::instance() != nullptr ? GameManager::playerId() : -1;
        if (playerId != local) {
            if (m_refused.insert(playerId).second)
                engine::Debug::LogWarning(engine::Format(
                    "Command for player {0} not sent: the development server takes only the local player's",
                    playerId));
            return;
        }
        LockstepProto::GameInputMessage input;
        input.inputData = CommandToBytes(command);
        SendMessage(Code::GAME_INPUT, ProtoSerilization::ToJson(input));
    }

    bool LoopControlEnterInternal(std::int32_t) override {
        const engine::Ref<NetworkFrameStream> self(this);
        Poll();
        if (!self) return false;
        if (!m_gameCreate || !m_gameStart) return false;
        if (!m_gameStop) {
            m_targetTime = m_stopwatch.ElapsedSeconds();
            m_targetFrame = intarith::Sub(
                intarith::DoubleToInt(m_targetTime * static_cast<double>(LogicTime::logicTickRate)),
                buffFrame);
        }
        return true;
    }

    bool ExecuteFrameInternal(std::int32_t) override {
        const std::int32_t frame = LogicTime::logicFrame();
        const std::int32_t rate = LogicTime::logicTickRate > 0 ? LogicTime::logicTickRate : 1;
        if (m_targetFrame < frame) {
            Compensate(static_cast<float>(m_targetTime) -
                       static_cast<float>(frame) / static_cast<float>(rate));
            return false;
        }
        if (m_streamFrame < frame) {
            Compensate(0.0f);
            return false;
        }
        typename FrameStream<T>::CommandFrame entry;
        if (!this->ReadFrame(frame, entry)) return false;
        if (entry.count > 0) {
            std::vector<Command> commands;
            if (this->ReadCommands(entry, frame, commands) && !this->Deliver(commands)) return false;
        }
        this->ReportFrame(frame);
        return true;
    }

    void OnGameReport(std::int32_t frame) override {
        const engine::Ref<NetworkFrameStream> self(this);
        GameManager::RecordFrameReport(frame);
        if (!self) return;
        const GameManager* driver = GameManager::instance();
        if (driver == nullptr) return;
        LockstepProto::GameReportMessage report;
        report.index = m_gameReportIndex;
        report.reportData = driver->lastFrameReport().data;
        SendMessage(Code::GAME_REPORT, ProtoSerilization::ToJson(report));
        ++m_gameReportIndex;
    }

    virtual std::vector<std::uint8_t> CommandToBytes(const T& command) = 0;
    virtual T BytesToCommand(std::span<const std::uint8_t> bytes) = 0;

private:
    /// What the link's handlers reach; outlives the stream while a poll is under way.
    struct Channel {
        std::recursive_mutex lock;
        std::unique_ptr<DevLink> link;
        NetworkFrameStream* stream = nullptr;
        bool polling = false;
        bool stopRequested = false;
    };

    /// Polls the link; nothing of the stream is touched after the poll (a handler may destroy it).
    void Poll() {
        const std::shared_ptr<Channel> channel = m_channel;
        if (!channel) return;
        std::lock_guard lock(channel->lock);
        if (channel->polling || channel->stopRequested) return;
        channel->polling = true;
        channel->link->Poll();
        channel->polling = false;
        if (channel->stopRequested) channel->link->Stop();
    }

    bool SendMessage(Code code, std::string_view text) {
        const std::vector<std::uint8_t> packet = DevMessage::Encode(static_cast<std::int32_t>(code), text);
        if (!m_channel) return false;
        std::lock_guard lock(m_channel->lock);
        return m_channel->link->Send(packet);
    }

    void OnPeerConnected() {
        // The hash key identifies this client to the server; it is not logged.
        engine::Debug::Log("Send Hash Key");
        SendMessage(Code::GAME_CONNECT,
                    ProtoSerilization::ToJson(LockstepProto::GameConnectMessage{GameManager::clientHashKey}));
    }

    void OnPeerDisconnected(std::int32_t) {
        m_gameStop = true;
        engine::Debug::Log("Network: Lost Connection");
    }

    void Dispatch(const DevMessage::Message& message) {
        switch (static_cast<Code>(message.code)) {
            case Code::GAME_CREATED:
                OnGameCreate(ProtoSerilization::JsonToObj<LockstepProto::GameCreateMessage>(message.text));
                break;
            case Code::GAME_START:
                OnGameStart();
                break;
            case Code::GAME_SYNC: {
                LockstepProto::GameSyncMessage sync;
                const bool parsed = engine::GuardedCall(
                    [&] {
                        sync = ProtoSerilization::JsonToObj<LockstepProto::GameSyncMessage>(message.text);
                    },
                    [](const std::exception&) {}, [] {});
                if (!parsed) {
                    engine::Debug::LogError("Got Fukcing Empty Game Sync Message: " + message.text);
                    break;
                }
                OnGameSync(sync);
                break;
            }
            case Code::GAME_DESYNC:
                OnGameDesync(ProtoSerilization::JsonToObj<LockstepProto::GameDesyncMessage>(message.text));
                break;
            case Code::GAME_STOP:
                OnGameStop();
                break;
            default:
                engine::Debug::LogError(engine::Format("Receive Invalid Lockstep Proto: {0}", message.code));
                break;
        }
    }

    static void Compensate(float offset) {
        if (LogicManager* manager = LogicManager::instance()) manager->SetCompensiteUpdateTime(offset);
    }

    std::shared_ptr<Channel> m_channel;
    std::int32_t m_streamFrame = -1;
    bool m_gameCreate = false;
    bool m_gameStart = false;
    bool m_gameStop = false;
    std::int32_t m_gameReportIndex = 0;
    double m_targetTime = 0.0;
    std::int32_t m_targetFrame = 0;
    MatchStopwatch m_stopwatch;
    std::set<std::int32_t> m_refused;
};

}  // namespace MTLS

/// The development match path's stream of battles.
class NetworkFrameStream : public MTLS::NetworkFrameStream<InputCommand> {
protected:
    std::vector<std::uint8_t> CommandToBytes(const InputCommand& command) override;
    InputCommand BytesToCommand(std::span<const std::uint8_t> bytes) override;
};
