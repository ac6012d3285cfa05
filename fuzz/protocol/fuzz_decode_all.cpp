/*
 * Picks one catalogue type from the head of the input, copies the rest into a buffer of its own
 * and decodes it. A short body may throw UnmarshalException, but a result beyond the body's end
 * traps, and other exceptions reach the caller.
 */
#include "fuzz/protocol/fuzz_decode_all.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "net/net_stream.h"
#include "net/protocol/protocol_catalog.h"

namespace client::Net {

int FuzzDecodeAll(const std::uint8_t* data, std::size_t size) {
    const auto types = ProtocolTypes();
    if (size < 2 || types.empty()) return 0;
    const ProtocolType* type = nullptr;
    std::size_t skip = 0;
    if (size >= 4) {
        std::uint32_t id = 0;
        // Copying avoids an unaligned read of the input.
        std::memcpy(&id, data, sizeof id);
        type = FindMessageType(id);
        skip = 4;
    }
    // Inputs of two or three bytes also come here. Bytes 05 01 give 261, reduced modulo the
    // catalogue size.
    if (type == nullptr) {
        type = &types[(data[0] | (data[1] << 8)) % types.size()];
        skip = 2;
    }
    // A packet body is never longer than the hub's parse buffer.
    const std::size_t bodySize = std::min<std::size_t>(size - skip, 0xFFFF - 8);
    // The copy has the exact body size, so a memory checker can see a read past its end.
    std::vector<std::uint8_t> body(data + skip, data + skip + bodySize);
    NetStream stream;
    stream.attach(std::span<std::uint8_t>(body.data(), body.size()), static_cast<std::int32_t>(body.size()));
    try {
        const int result = type->decodeFresh(stream, static_cast<int>(body.size()));
        if (result > static_cast<int>(body.size())) __builtin_trap();  // a position past the body
    } catch (const UnmarshalException&) {
        // a short body: the expected failure
    }
    return 0;
}

}  // namespace client::Net
