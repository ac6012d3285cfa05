// ProtocolBinding: the message catalogue attached to a connection hub, with the handler slot of every
// incoming message.
#pragma once

#include "net/client_net.h"
#include "net/protocol/protocol_slots.h"

namespace client::Net {

/// Installs the login, gate and race id tables as the hub's dispatchers for as long as it lives, each
/// delivering into `slots`. Handlers are installed in the slots (onProcess<Dir>_<Name>); a packet whose
/// slot is empty is decoded and reported as unhandled.
class ProtocolBinding {
public:
    explicit ProtocolBinding(ClientNet& net);
    ~ProtocolBinding();
    ProtocolBinding(const ProtocolBinding&) = delete;
    ProtocolBinding& operator=(const ProtocolBinding&) = delete;

    ProtocolSlots slots;

private:
    ClientNet& m_net;
};

/// The binding of the process's one hub (GNet::Net()), created on first use.
class GProtocol {
public:
    static ProtocolSlots& Slots();
};

}  // namespace client::Net
