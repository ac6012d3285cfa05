/*
 * Builds a packet in the link's send buffer and sends it under one lock.
 */
#include "net/protocol/message_link.h"

namespace client::Net {

bool MessageLink::Send(std::uint32_t cmdId, std::string_view param, EncodeRef encode) {
    Lock();
    // Unlocks on each return and also when encode throws.
    struct Unlocker {
        MessageLink* link;
        ~Unlocker() { link->Unlock(); }
    } unlocker{this};
    std::span<std::uint8_t> buffer = SendBuffer();
    NetStream stream;
    stream.attach(buffer, 0, 0, static_cast<std::int32_t>(buffer.size()));
    stream.Write(cmdId);
    stream.Write(std::uint32_t{0});
    if (encode(stream) < 0) return false;
    // The stream supplies the pointer, since growth may have moved the packet out of buffer.
    return SendPacket(stream.array(), stream.WritePos(), param);
}

}  // namespace client::Net
