/*
 * Provides components for trying out the development match path by hand. TestClient requests a
 * match and passes the result's address and key to TestLSClient, which connects with them when it
 * is enabled. TestServer is a separate listener that keeps each new peer pending until it presents
 * the key, and then moves it to the accepted list or refuses it. Links and server do their work
 * inside Update, where the socket library is polled.
 */
#include "match/dev_test_components.h"

#include <algorithm>

#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/type_registry.h"
#include "match/link_clock.h"
#include "net/log_text.h"

FRAY_REGISTER_TYPE(MTLS::TestLSClient, "MTLS.TestLSClient", "Match/Test/TestLSClient");
FRAY_REGISTER_TYPE(MTLS::TestClient, "MTLS.TestClient", "Match/Test/TestClient");
FRAY_REGISTER_TYPE(MTLS::TestServer, "MTLS.TestServer", "Match/Test/TestServer");

namespace MTLS {

void TestLSClient::OnEnable() {
    // Each enable needs a new link, since a stopped one has given up its handle and cannot connect
    // again.
    m_link = DevLink::Create();
    m_link->SetHandlers({});  // what arrives is ignored
    engine::Debug::Log(engine::Format("Test LS Client: Connecting to {0}:{1}", serverIp, serverPort));
    if (!m_link->Connect(serverIp, serverPort, connectKey))
        engine::Debug::LogError(
            engine::Format("Test LS Client: cannot connect to {0}:{1}", serverIp, serverPort));
}

void TestLSClient::Update() {
    if (m_link) m_link->Poll();  // no handler: nothing here can end the component
}

void TestLSClient::OnDisable() {
    if (m_link) m_link->Stop();
    // The null link turns Update into a no-op until the next enable.
    m_link.reset();
}

void TestClient::RequestMatch() {
    if (!connected()) {
        engine::Debug::LogError("Not Connected");
        return;
    }
    ProtoMatchClient::RequestMatch();
}

void TestClient::VisitFields(engine::FieldVisitor& v) {
    ProtoMatchClient::VisitFields(v);
    v.Field("customText", customText);
    v.Field("testServerClient", testServerClient);
}

ClientData TestClient::RequestData() const {
    // The text travels as raw bytes. An empty customText still counts as present data, so it is
    // sent as an empty array and not as null.
    return {clientName, std::vector<std::uint8_t>(customText.begin(), customText.end())};
}

std::string TestClient::ClientDataText(const std::vector<std::uint8_t>& bytes) const {
    // The bytes may hold anything, so they are escaped before they reach the log.
    return client::Net::EscapeLogText(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void TestClient::HandleMatchResult(const MatchProto::MatchResultMessage& result) {
    if (TestLSClient* next = testServerClient.get()) {
        // The fields must be filled before set_enabled, because OnEnable reads them to connect.
        next->serverIp = result.serverIp;
        next->serverPort = result.serverPort;
        next->connectKey = result.connectKey;
        next->set_enabled(true);
    }
    // Runs even without a testServerClient; the match client's work ends with the result.
    set_enabled(false);
    StopAllCoroutines();
}

void TestClient::OnLinkLost(std::int32_t reason) {
    engine::Debug::Log("On Disconnected " + std::to_string(reason));
}

void TestServer::Awake() {
    const CdllUdpHandlers handlers{this, &OnConnected, &OnRecv, &OnDisconnect};
    m_udp = CdllUdpCreate(&handlers);
}

void TestServer::Start() {
    if (m_udp == nullptr || !CdllUdpListen(m_udp, bindAddress.c_str(), port, kMaxPeers + 4, &m_boundPort))
        engine::Debug::LogError(engine::Format("Test Server: cannot listen on {0}:{1}", bindAddress, port));
}

// Polls first and checks deadlines afterwards, so a key that arrives in this poll still counts for
// a peer whose time has just run out.
void TestServer::Update() {
    if (m_udp == nullptr) return;
    m_now = MatchStopwatch::Now();
    CdllUdpUpdate(m_udp);
    for (std::size_t i = 0; i < m_pending.size();) {
        if (m_now > m_pending[i].deadline) {
            // The index stays put because the next entry moves into the freed place.
            Refuse(m_pending[i].id);  // erases it
        } else {
            ++i;
        }
    }
}

void TestServer::OnDestroy() {
    if (m_udp != nullptr) CdllUdpDestroy(m_udp);
    m_udp = nullptr;
}

void TestServer::VisitFields(engine::FieldVisitor& v) {
    v.Field("bindAddress", bindAddress);
    v.Field("port", port);
    v.Field("connectKey", connectKey);
}

// The peer leaves the pending list before the disconnect, so a disconnect event for it finds
// nothing more to remove.
void TestServer::Refuse(std::int32_t id) {
    ++m_refused;
    m_pending.erase(
        std::remove_if(m_pending.begin(), m_pending.end(), [id](const Pending& p) { return p.id == id; }),
        m_pending.end());
    CdllUdpDisconnect(m_udp, id);
}

void TestServer::OnConnected(void* user, std::int32_t id, const char* ip, std::int32_t port) {
    auto* self = static_cast<TestServer*>(user);
    const std::string address =
        client::Net::EscapeLogText(ip != nullptr ? ip : "") + ":" + std::to_string(port);
    // The peer has kKeySeconds from now to present its key.
    self->m_pending.push_back({id, address, MatchStopwatch::Now() + kKeySeconds});
}

void TestServer::OnRecv(void* user, std::int32_t id, const std::uint8_t* data, std::int32_t size) {
    auto* self = static_cast<TestServer*>(user);
    auto it = std::find_if(self->m_pending.begin(), self->m_pending.end(),
                           [id](const Pending& p) { return p.id == id; });
    // A negative size is dropped without refusing the peer, which stays pending until its
    // deadline.
    if (it == self->m_pending.end() || size < 0) return;  // accepted peers' packets are ignored
    const std::optional<std::string> key =
        DevMessage::ReadKey(std::span<const std::uint8_t>(data, static_cast<std::size_t>(size)));
    const bool room = static_cast<std::int32_t>(self->m_accepted.size()) < kMaxPeers;
    // A peer gets one try, as any failed condition refuses it. An empty connectKey on the server
    // refuses everyone, even a peer that sends an empty key.
    if (!key || self->connectKey.empty() || !DevMessage::SameKey(*key, self->connectKey) || !room) {
        self->Refuse(id);
        return;
    }
    // Copied first, because the erase invalidates the iterator.
    const std::string address = it->address;
    self->m_pending.erase(it);
    self->m_accepted.push_back(id);
    engine::Debug::Log(engine::Format("We got connection: {0}", address));
    const std::vector<std::uint8_t> hello =
        DevMessage::EncodeKey("Hello client!");  // the same bare-text form
    CdllUdpSend(self->m_udp, id, hello.data(), static_cast<std::int32_t>(hello.size()));
}

void TestServer::OnDisconnect(void* user, std::int32_t id, std::int32_t) {
    auto* self = static_cast<TestServer*>(user);
    // The peer can be in either list, so both are searched; leaving the accepted list frees a
    // place under kMaxPeers.
    self->m_accepted.erase(std::remove(self->m_accepted.begin(), self->m_accepted.end(), id),
                           self->m_accepted.end());
    self->m_pending.erase(std::remove_if(self->m_pending.begin(), self->m_pending.end(),
                                         [id](const Pending& p) { return p.id == id; }),
                          self->m_pending.end());
}

}  // namespace MTLS
