/*
 * Routes the packets of a hub's login, gate and race servers into one shared set of handler slots,
 * through one dispatch function per server. The installed dispatchers capture the binding's
 * address, so its destructor sets all three back to null before the slots are destroyed.
 */
#include "net/protocol/protocol_binding.h"

namespace client::Net {

ProtocolBinding::ProtocolBinding(ClientNet& net) : m_net(net) {
    m_net.SetDispatcher(NetServer::Login,
                        [this](std::uint32_t id, NetStream& body, std::int32_t size, std::uintptr_t sender) {
                            return DispatchLC(slots, m_net.packetLog(), id, body, size, sender);
                        });
    m_net.SetDispatcher(NetServer::Gate,
                        [this](std::uint32_t id, NetStream& body, std::int32_t size, std::uintptr_t sender) {
                            return DispatchTC(slots, m_net.packetLog(), id, body, size, sender);
                        });
    m_net.SetDispatcher(NetServer::Race,
                        [this](std::uint32_t id, NetStream& body, std::int32_t size, std::uintptr_t sender) {
                            return DispatchRC(slots, m_net.packetLog(), id, body, size, sender);
                        });
}

ProtocolBinding::~ProtocolBinding() {
    m_net.SetDispatcher(NetServer::Login, nullptr);
    m_net.SetDispatcher(NetServer::Gate, nullptr);
    m_net.SetDispatcher(NetServer::Race, nullptr);
}

// The binding is a function-local static: C++ builds it once even if threads race here, and its
// dispatchers are not installed before the first call.
ProtocolSlots& GProtocol::Slots() {
    static ProtocolBinding binding(GNet::Net());
    return binding.slots;
}

}  // namespace client::Net
