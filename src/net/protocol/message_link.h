// MessageLink: where the generated send operations put their packets (a link of the connection hub).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "net/net_stream.h"

namespace client::Net {

/// The size of the hub's shared send buffer; a larger body moves to a buffer of its own.
inline constexpr std::int32_t kSendBufferSize = 0x3000;

/// A non-owning reference to a body encoder: int(NetStream&), the encoder's result.
class EncodeRef {
public:
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, EncodeRef>>>
    EncodeRef(F&& f)  // NOLINT(google-explicit-constructor): built from the lambda of a send operation
        : m_object(const_cast<void*>(static_cast<const void*>(&f))),
          m_call([](void* o, NetStream& s) { return (*static_cast<std::remove_reference_t<F>*>(o))(s); }) {}
    int operator()(NetStream& s) const { return m_call(m_object, s); }

private:
    void* m_object;
    int (*m_call)(void*, NetStream&);
};

/// One outgoing link. Send builds the packet (8-byte header: command id and flag 0, then the body)
/// in the link's send buffer while holding the link's lock, and hands it to SendPacket.
class MessageLink {
public:
    virtual ~MessageLink() = default;

    /// False, sending nothing, when the encoder fails; otherwise SendPacket's result.
    bool Send(std::uint32_t cmdId, std::string_view param, EncodeRef encode);

protected:
    /// The shared send buffer every packet is built in from offset 0.
    virtual std::span<std::uint8_t> SendBuffer() = 0;
    /// Sends one whole packet on the link; true when the link accepted it.
    virtual bool SendPacket(const std::uint8_t* data, std::int32_t size, std::string_view param) = 0;
    /// Guard the send buffer for the whole build and send (the hub's re-entrant lock).
    virtual void Lock() {}
    virtual void Unlock() {}
};

}  // namespace client::Net
