/*
 * Implements DevLink on the socket library's UDP handle. Connect merely starts the attempt; the
 * static callbacks find their object through the user pointer and drop events whose id is not
 * m_id. When the connection comes up, the key is sent first, and then the connected handler runs.
 * Stop destroys the handle, after which the other calls do nothing or return false.
 */
#include "match/dev_link.h"

#include <vector>

#include "engine/guard.h"
#include "match/dev_match_proto.h"
#include "native/cdll/cdll.h"

namespace {

constexpr std::int32_t kConnectTimeoutMs = 1000;
constexpr std::int32_t kBufferHint = 20480;

// A function-local static is built on first use, so SetFactory works even during static
// initialization.
DevLink::Factory& TheFactory() {
    static DevLink::Factory factory;
    return factory;
}

class UdpDevLink final : public DevLink {
public:
    UdpDevLink() {
        // The library gets this object's address, so the object must stay in place until Stop
        // destroys the handle.
        const CdllUdpHandlers handlers{this, &OnConnected, &OnRecv, &OnDisconnect};
        m_udp = CdllUdpCreate(&handlers);
    }
    ~UdpDevLink() override { Stop(); }

    bool Connect(const std::string& ip, std::int32_t port, const std::string& connectKey) override {
        if (m_udp == nullptr) return false;
        // Kept because the key can be sent only in OnConnected, after this call has returned.
        m_key = connectKey;
        m_id = CdllUdpConnect(m_udp, ip.c_str(), port, kConnectTimeoutMs, kBufferHint);
        return m_id >= 1;
    }
    bool Send(std::span<const std::uint8_t> packet) override {
        if (m_udp == nullptr || !m_connected) return false;
        return CdllUdpSend(m_udp, m_id, packet.data(), static_cast<std::int32_t>(packet.size()));
    }
    void Poll() override {
        if (m_udp != nullptr) CdllUdpUpdate(m_udp);
    }
    void Stop() override {
        if (m_udp == nullptr) return;
        CdllUdpDestroy(m_udp);
        // The null handle makes a second Stop, such as the destructor's after an explicit one,
        // return early.
        m_udp = nullptr;
        m_connected = false;
    }
    bool connected() const override { return m_connected; }

private:
    static void OnConnected(void* user, std::int32_t id, const char*, std::int32_t) {
        auto* self = static_cast<UdpDevLink*>(user);
        if (id != self->m_id) return;
        // Set before the handler runs, so the handler can already call Send.
        self->m_connected = true;
        const std::vector<std::uint8_t> key = DevMessage::EncodeKey(self->m_key);
        CdllUdpSend(self->m_udp, id, key.data(), static_cast<std::int32_t>(key.size()));
        if (self->m_handlers.connected) engine::GuardedCall("DevLink connected", self->m_handlers.connected);
    }
    static void OnRecv(void* user, std::int32_t id, const std::uint8_t* data, std::int32_t size) {
        auto* self = static_cast<UdpDevLink*>(user);
        if (id != self->m_id || size < 0) return;
        if (!self->m_handlers.received) return;
        // The span does not own the bytes; a handler that wants to keep them must copy them.
        const std::span<const std::uint8_t> packet(data, static_cast<std::size_t>(size));
        engine::GuardedCall("DevLink received", [&] { self->m_handlers.received(packet); });
    }
    static void OnDisconnect(void* user, std::int32_t id, std::int32_t reason) {
        auto* self = static_cast<UdpDevLink*>(user);
        if (id != self->m_id) return;
        self->m_connected = false;
        if (self->m_handlers.disconnected)
            engine::GuardedCall("DevLink disconnected", [&] { self->m_handlers.disconnected(reason); });
    }

    CdllUdp* m_udp = nullptr;
    std::int32_t m_id = -1;
    bool m_connected = false;
    std::string m_key;
};

}  // namespace

std::unique_ptr<DevLink> DevLink::Create() {
    // Setting an empty factory brings the socket link back.
    if (TheFactory()) return TheFactory()();
    return std::make_unique<UdpDevLink>();
}

void DevLink::SetFactory(Factory factory) {
    TheFactory() = std::move(factory);
}
