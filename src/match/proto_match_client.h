// The match client of the development match screen: over a keyed reliable UDP link it asks the
// development match server for a match every few seconds until the result names the lockstep server
// of the match; then it hands the address, key and hash key to the match driver and loads the battle
// level and the network scene beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/event.h"
#include "engine/component.h"
#include "engine/coroutine.h"
#include "match/dev_link.h"
#include "match/dev_match_proto.h"

namespace MTLS {

class ProtoMatchClient : public engine::Component {
public:
    std::string serverAddress = "127.0.0.1";
    std::int32_t port = 9050;
    /// The match server's connection key (set by the development match screen from its setting).
    std::string connectKey;
    std::string clientName;
    /// The chosen hero's PlayerData bytes.
    std::vector<std::uint8_t> customData;
    std::int32_t matchCount = 2;
    /// Seconds between requests.
    float matchInterval = 3.0f;
    std::string levelScene;
    std::string networkScene;

    /// Raised with the reason when the link to the match server is lost.
    Event<std::int32_t> onDisconnect;

    bool connected() const { return m_link && m_link->connected(); }
    std::int32_t requestsSent() const { return m_requests; }

    virtual void RequestMatch();
    void CancelMatch();
    void OnReceive(std::span<const std::uint8_t> packet);
    void OnMatchResult(const MatchProto::MatchResultMessage& result);

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    /// Characters of text read from one message.
    virtual std::int32_t maxMessageLength() const { return DevMessage::MAX_MESSAGE_LENGTH; }
    /// After the result has been logged: hand it over (here: to the driver, then load the battle).
    virtual void HandleMatchResult(const MatchProto::MatchResultMessage& result);
    virtual const char* cancelText() const { return "Cancel Match"; }
    /// The request's client data.
    virtual ClientData RequestData() const { return {clientName, customData}; }
    /// A player's data as its result log line shows it.
    virtual std::string ClientDataText(const std::vector<std::uint8_t>& bytes) const;
    /// On a lost link: logged, then onDisconnect.
    virtual void OnLinkLost(std::int32_t reason);

private:
    /// What the link's handlers reach; outlives the component while a poll is under way.
    struct Channel {
        std::unique_ptr<DevLink> link;
        ProtoMatchClient* client = nullptr;
        bool polling = false;
        bool stopRequested = false;
    };
    engine::Coroutine CoRequestMatch();
    void OnPeerConnected();
    void OnPeerDisconnected(std::int32_t reason);
    bool Send(MatchProto::MatchMessage code, std::string_view text);
    void StopLink();

    std::shared_ptr<Channel> m_channel;
    DevLink* m_link = nullptr;
    engine::CoroutineHandle m_requestRoutine;
    std::int32_t m_requests = 0;
};

}  // namespace MTLS
