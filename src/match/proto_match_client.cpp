/*
 * Enabling the component builds a channel shared with the link's handlers, connects, and starts a
 * repeating request once the peer is up. Update polls the link, and packets come in through
 * OnReceive, which decodes them and passes a result by way of OnMatchResult to HandleMatchResult.
 * That last step fills GameManager's static fields, disables the component and loads the scenes.
 * As this can happen in the middle of a poll, the channel carries a client pointer and two flags
 * that put off the link's stop until the poll is over.
 */
#include "match/proto_match_client.h"

#include "engine/format.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/type_registry.h"
#include "match/match_driver.h"
#include "net/log_text.h"

FRAY_REGISTER_TYPE(MTLS::ProtoMatchClient, "MTLS.ProtoMatchClient", "Match/MTLS.ProtoMatchClient");

namespace MTLS {

using MatchProto::MatchMessage;

// Each enable makes a fresh channel, so handlers of an earlier link still refer to their own
// channel, whose client is null by then, and do nothing.
void ProtoMatchClient::OnEnable() {
    m_channel = std::make_shared<Channel>();
    m_channel->client = this;
    m_channel->link = DevLink::Create();
    // A plain pointer into the channel, which owns the link; StopLink clears the two together.
    m_link = m_channel->link.get();
    // The handlers hold the channel weakly: it owns the link that owns them.
    const std::weak_ptr<Channel> channel = m_channel;
    DevLink::Handlers handlers;
    handlers.connected = [channel] {
        // The lock fails once the channel is gone; the null check covers a channel that a running
        // poll still holds after StopLink has detached the component.
        if (const auto ch = channel.lock(); ch && ch->client != nullptr) ch->client->OnPeerConnected();
    };
    handlers.received = [channel](std::span<const std::uint8_t> packet) {
        if (const auto ch = channel.lock(); ch && ch->client != nullptr) ch->client->OnReceive(packet);
    };
    handlers.disconnected = [channel](std::int32_t reason) {
        if (const auto ch = channel.lock(); ch && ch->client != nullptr)
            ch->client->OnPeerDisconnected(reason);
    };
    // Set before Connect, so that no event of the attempt finds the link without handlers.
    m_link->SetHandlers(std::move(handlers));
    if (!m_link->Connect(serverAddress, port, connectKey))
        engine::Debug::LogError(
            engine::Format("Cannot connect to the match server {0}:{1}", serverAddress, port));
    // The key is not logged.
    engine::Debug::Log(engine::Format("Connecting to match server {0}:{1}", serverAddress, port));
}

void ProtoMatchClient::Update() {
    // The local copy keeps the channel and its link alive through Poll, even when a handler makes
    // StopLink drop m_channel.
    const std::shared_ptr<Channel> channel = m_channel;
    // A handler that leads back into Update returns here, so polls of one channel never nest.
    if (!channel || channel->polling) return;
    channel->polling = true;
    channel->link->Poll();  // a handler may disable or destroy this component: nothing of it after
    channel->polling = false;
    // Carries out a stop that StopLink put off, now that the link's own code has returned.
    if (channel->stopRequested) channel->link->Stop();
}

void ProtoMatchClient::OnDisable() {
    // The cancel has to go out before StopLink, because Send needs m_link.
    if (connected()) CancelMatch();
    StopCoroutine(m_requestRoutine);
    StopLink();
}

void ProtoMatchClient::StopLink() {
    if (!m_channel) return;
    // Detached first, so callbacks made during the stop no longer reach the component and a
    // deliberate stop raises no onDisconnect.
    m_channel->client = nullptr;
    // Inside a poll the link is stopped once the poll returns (the poll holds the channel).
    if (m_channel->polling) {
        m_channel->stopRequested = true;
    } else {
        m_channel->link->Stop();
    }
    m_channel.reset();
    m_link = nullptr;
}

// connectKey and customData are not visited, so they have to be set from code.
void ProtoMatchClient::VisitFields(engine::FieldVisitor& v) {
    v.Field("serverAddress", serverAddress);
    v.Field("port", port);
    v.Field("clientName", clientName);
    v.Field("matchCount", matchCount);
    v.Field("matchInterval", matchInterval);
    v.Field("levelScene", levelScene);
    v.Field("networkScene", networkScene);
}

bool ProtoMatchClient::Send(MatchMessage code, std::string_view text) {
    if (!m_link) return false;
    return m_link->Send(DevMessage::Encode(static_cast<std::int32_t>(code), text));
}

// Does nothing while unconnected, so the request loop may keep running over a lost link. The
// counter rises only when Send reports success.
void ProtoMatchClient::RequestMatch() {
    if (!connected()) return;
    MatchProto::MatchRequestMessage request;
    request.matchCount = matchCount;
    request.data = RequestData();
    if (Send(MatchMessage::MATCH_REQUEST, ProtoSerilization::ToJson(request))) ++m_requests;
}

void ProtoMatchClient::CancelMatch() {
    engine::Debug::Log(cancelText());
    Send(MatchMessage::MATCH_CANCEL, DevMessage::kNoRecord);
}

// The request comes before the wait, so the first one is not delayed by matchInterval. The loop
// has no exit of its own: OnDisable stops it through m_requestRoutine.
engine::Coroutine ProtoMatchClient::CoRequestMatch() {
    for (;;) {
        RequestMatch();
        // A zero or negative interval becomes 0.1 seconds, which keeps the loop from asking
        // without a pause.
        co_await engine::WaitForSecondsRealtime{matchInterval > 0.0f ? matchInterval : 0.1f};
    }
}

void ProtoMatchClient::OnPeerConnected() {
    engine::Debug::Log("On Connected");
    m_requestRoutine = StartCoroutine(CoRequestMatch());
}

void ProtoMatchClient::OnPeerDisconnected(std::int32_t reason) {
    OnLinkLost(reason);
}

void ProtoMatchClient::OnLinkLost(std::int32_t reason) {
    engine::Debug::Log("On Disconnected " + std::to_string(reason));
    onDisconnect.Raise(reason);
}

void ProtoMatchClient::OnReceive(std::span<const std::uint8_t> packet) {
    // A packet that cannot be decoded is logged and dropped; the link stays up.
    const std::optional<DevMessage::Message> message = DevMessage::Read(packet, maxMessageLength());
    if (!message) {
        engine::Debug::LogError(
            engine::Format("Receive unknow msg code : a packet of {0} bytes", packet.size()));
        return;
    }
    switch (static_cast<MatchMessage>(message->code)) {
        case MatchMessage::MATCH_RESULT: {
            // The guard spans the JSON parsing as well as the handling, so a failure in either
            // ends in the one log line below.
            const bool ok = engine::GuardedCall("OnMatchResult", [&] {
                OnMatchResult(ProtoSerilization::JsonToObj<MatchProto::MatchResultMessage>(message->text));
            });
            if (!ok) engine::Debug::Log("Receive Error Message ");
            break;
        }
        case MatchMessage::MATCH_REQUEST_REJECTED:
            engine::Debug::Log("Match Request Rejected");
            break;
        default:
            engine::Debug::LogError("Receive unknow msg code " + std::to_string(message->code));
            break;
    }
}

void ProtoMatchClient::OnMatchResult(const MatchProto::MatchResultMessage& result) {
    engine::Debug::Log(engine::Format("Receive Match Result: as {0} to server {1}:{2}", result.clientId,
                                      client::Net::EscapeLogText(result.serverIp), result.serverPort));
    for (std::size_t i = 0; i < result.clients.size(); ++i) {
        const ClientData& c = result.clients[i];
        // A client without data is shown with an empty text, since the optional must not be
        // dereferenced then.
        engine::Debug::Log(engine::Format("\tClient {0}: {1} - {2}", i,
                                          client::Net::EscapeLogText(c.clientName),
                                          c.clientData ? ClientDataText(*c.clientData) : std::string()));
    }
    HandleMatchResult(result);
}

std::string ProtoMatchClient::ClientDataText(const std::vector<std::uint8_t>& bytes) const {
    // Base64 turns arbitrary bytes into printable text for the log.
    return ProtoSerilization::Base64Encode(bytes);
}

// The static fields are filled before the scenes load, so the code in those scenes can read them.
// When the result arrives during a poll, disabling only marks the link for stopping, and Update
// stops it afterwards.
void ProtoMatchClient::HandleMatchResult(const MatchProto::MatchResultMessage& result) {
    GameManager::serverIp = result.serverIp;
    GameManager::serverPort = result.serverPort;
    GameManager::connectKey = result.connectKey;
    GameManager::clientHashKey = result.clientHashKey;
    set_enabled(false);  // stops the requests and the link
    StopAllCoroutines();
    engine::Debug::Log("On Result Load Scence");
    engine::SceneManager::LoadScene(levelScene);
    // Loaded additively after the level, so it joins that scene and does not replace it.
    engine::SceneManager::LoadScene(networkScene, engine::LoadSceneMode::Additive);
}

}  // namespace MTLS
