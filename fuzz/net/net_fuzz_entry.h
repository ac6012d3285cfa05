// The fuzz entry over the network layer: packets through the hub's receive paths into every
// dispatcher, every decoder of the catalogue, and wire-stream operations.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fray::fuzz {

/// Modes, chosen by the first byte (mod kModes).
enum NetFuzzMode : std::uint8_t {
    kLoginPacket = 0,    ///< the rest is one packet on the login link
    kGatePacket = 1,     ///< one packet on the gate link (shorter than 8: a ping reply)
    kRaceTcpPacket = 2,  ///< one packet on the race link over TCP
    kRaceUdpPacket = 3,  ///< one datagram on the race link over UDP
    kDecoder = 4,        ///< two bytes pick a catalogue type, the rest is its body
    kStreamOps = 5,      ///< a program of wire-stream operations
    kModes = 6,
};

/// Runs one input; never throws.
int RunNetFuzzInput(const std::uint8_t* data, std::size_t size);

}  // namespace fray::fuzz
