// Writes the seed corpus: every incoming message of each server with an empty-count body, every
// catalogue type with a zero body, a ping reply and a few stream programs.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "net/protocol/protocol_catalog.h"
#include "net_fuzz_entry.h"

namespace {

// Replaces a file of the same name. The stream is a temporary, so the file is flushed and closed
// when the statement ends.
void Write(const std::filesystem::path& dir, const std::string& name,
           const std::vector<std::uint8_t>& bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fray_net_fuzz_seeds DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const auto types = client::Net::ProtocolTypes();
    for (std::size_t i = 0; i < types.size(); ++i) {
        const auto& t = types[i];
        // The top byte of the command id selects the link the message arrives on. Types with id 0
        // or another top byte get a decoder seed only.
        const std::uint32_t source = t.cmdId >> 24;
        if (t.cmdId != 0 && (source == 0x02 || source == 0x04 || source == 0x0E)) {
            std::vector<std::uint8_t> p = {static_cast<std::uint8_t>(source == 0x02 ? fray::fuzz::kLoginPacket
                                                                     : source == 0x04
                                                                         ? fray::fuzz::kGatePacket
                                                                         : fray::fuzz::kRaceUdpPacket)};
            // The id goes out low byte first, followed by four more zero header bytes and the
            // body. With a minBodySize of 6 the file has 1 + 4 + 4 + 6 = 15 bytes. The full 8-byte
            // header keeps the packet from being taken for a ping reply.
            for (int b = 0; b < 4; ++b) p.push_back(static_cast<std::uint8_t>(t.cmdId >> (8 * b)));
            p.insert(p.end(), 4 + static_cast<std::size_t>(t.minBodySize), 0);
            Write(dir, std::string("msg_") + t.name, p);
        }
        // The catalogue position is stored low byte first, as the kDecoder mode reads it: 300
        // becomes 0x2C, 0x01. A change in catalogue order makes old seeds pick other types.
        std::vector<std::uint8_t> d = {fray::fuzz::kDecoder, static_cast<std::uint8_t>(i),
                                       static_cast<std::uint8_t>(i >> 8)};
        d.insert(d.end(), static_cast<std::size_t>(t.minBodySize), 0);
        Write(dir, std::string("dec_") + t.name, d);
    }
    // Five bytes follow the mode here and three in the next seed, both below the 8 that make a
    // packet.
    Write(dir, "ping_reply", {fray::fuzz::kGatePacket, 0xFB, 0xCF, 0xFC, 0xFC, 0x00});
    Write(dir, "ping_bad_size", {fray::fuzz::kGatePacket, 0xFB, 0xCF, 0xFC});
    // The byte 12 is the split: the 12 bytes after it run as operations, and the last seven serve
    // only as data for the reads.
    Write(dir, "stream_ops",
          {fray::fuzz::kStreamOps,
           12,
           0x00,
           0x12,
           0x34,
           0x08,
           0x09,
           0x2A,
           0x0C,
           0x1D,
           0x3E,
           0x4F,
           0x03,
           0x02,
           3,
           0,
           'a',
           'b',
           'c',
           0xFF,
           0x7F});
    std::printf("wrote %zu types\n", types.size());
    return 0;
}
