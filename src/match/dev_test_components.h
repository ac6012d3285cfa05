// Connection tests of the development path: TestClient asks the match server for a match like the
// match client does and hands the result to TestLSClient, which only connects to the lockstep server
// with the result's key; TestServer accepts at most two peers that present its connection key and
// greets each with the bare text "Hello client!". The keys are settings (authored or set by the
// development screen), never logged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "match/dev_link.h"
#include "match/proto_match_client.h"
#include "native/cdll/cdll.h"

namespace MTLS {

class TestLSClient : public engine::Component {
public:
    std::string serverIp;
    std::int32_t serverPort = 0;
    std::string connectKey;

    bool connected() const { return m_link && m_link->connected(); }
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    std::unique_ptr<DevLink> m_link;
};

class TestClient : public ProtoMatchClient {
public:
    static constexpr std::int32_t MAX_MESSAGE_LENGTH = 1280;

    /// Text, sent as its bytes.
    std::string customText;
    engine::Ref<TestLSClient> testServerClient;

    TestClient() { matchInterval = 5.0f; }
    /// A send while no peer is connected logs "Not Connected" and sends nothing.
    void RequestMatch() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    std::int32_t maxMessageLength() const override { return MAX_MESSAGE_LENGTH; }
    const char* cancelText() const override { return "Send Cancel Match"; }
    ClientData RequestData() const override;
    std::string ClientDataText(const std::vector<std::uint8_t>& bytes) const override;
    void HandleMatchResult(const MatchProto::MatchResultMessage& result) override;
    void OnLinkLost(std::int32_t reason) override;
};

class TestServer : public engine::Component {
public:
    /// Loopback unless the setting says otherwise.
    std::string bindAddress = "127.0.0.1";
    std::int32_t port = 9050;
    /// The key peers must present (a setting; empty refuses every peer).
    std::string connectKey;
    static constexpr std::int32_t kMaxPeers = 2;
    static constexpr double kKeySeconds = 2.0;

    std::int32_t boundPort() const { return m_boundPort; }
    std::int32_t acceptedPeers() const { return static_cast<std::int32_t>(m_accepted.size()); }
    std::int32_t refusedPeers() const { return m_refused; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    struct Pending {
        std::int32_t id;
        std::string address;
        double deadline;
    };
    static void OnConnected(void* user, std::int32_t id, const char* ip, std::int32_t port);
    static void OnRecv(void* user, std::int32_t id, const std::uint8_t* data, std::int32_t size);
    static void OnDisconnect(void* user, std::int32_t id, std::int32_t reason);
    void Refuse(std::int32_t id);

    CdllUdp* m_udp = nullptr;
    std::int32_t m_boundPort = -1;
    std::vector<Pending> m_pending;
    std::vector<std::int32_t> m_accepted;
    std::int32_t m_refused = 0;
    double m_now = 0.0;
};

}  // namespace MTLS
