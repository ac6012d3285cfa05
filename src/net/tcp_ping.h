// TcpPing: the gate keep-alive, five bytes without the packet header in both directions.
#pragma once

#include <cstdint>

namespace client::Net {

class TcpPing {
public:
    static constexpr std::int32_t PING_SIZE = 5;

    std::uint8_t type = 0xFB;
    std::int32_t param = 0x00FCFCCF;
};

}  // namespace client::Net
