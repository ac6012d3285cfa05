/*
 * Routes one fuzz input, by its first byte, to the hub's receive calls, to a single catalogue
 * decoder or to a small stream interpreter. The packet modes share one long-lived hub whose links
 * are connected once, so state left by an input is still there for the next. The decoder and
 * stream modes build fresh streams for each input and accept UnmarshalException as a normal answer
 * to short data. Any other std::exception that reaches the entry function traps, which the fuzzer
 * sees as a crash.
 */
#include "net_fuzz_entry.h"

#include <string>
#include <vector>

#include "engine/log.h"
#include "net/client_net.h"
#include "net/protocol/protocol_binding.h"
#include "net/protocol/protocol_catalog.h"

namespace fray::fuzz {
namespace {

using client::Net::ClientNet;
using client::Net::NetStream;

// The hub with its links already up. The hub is declared before the binding because the binding is
// constructed from it, and members are built in declaration order.
struct Harness {
    ClientNet hub;
    client::Net::ProtocolBinding binding{hub};
    CHOCK login{1, 101}, gate{2, 102}, race{3, 103};
    std::int32_t delivered = 0;

    Harness() {
        engine::Debug::SetStderrSink(false);
        // The connect calls below repeat these address and port pairs, so change both together.
        hub._lsCfg = {"10.0.0.1", 1};
        hub._gsCfg = {"10.0.0.2", 2};
        hub._rsCfg = {"10.0.0.3", 3};
        hub.OnNetConnected(login, "10.0.0.1", 1);
        hub.OnNetConnected(gate, "10.0.0.2", 2);
        hub.OnNetConnected(race, "10.0.0.3", 3);
        // The 7 identifies the UDP link; the kRaceUdpPacket mode must pass the same number to
        // OnNetUdpRecv.
        hub.OnNetUdpConnected(7, "10.0.0.3", 3);
        // A few filled slots so the delivery path runs too; the rest take the unhandled path.
        binding.slots.onProcessLC_GateList.Set([this](const auto& m, int, auto) { delivered += m->iPort; });
        binding.slots.onProcessRC_RaceStream.Set([this](const auto&, int, auto) { ++delivered; });
        binding.slots.onProcessTC_HeartBeat.Set([this](const auto&, int, auto) { ++delivered; });
    }
};

// A small interpreter of stream operations: each op byte picks an operation, the next bytes are its
// argument. Reads run on a stream attached to the input, writes on a growing stream that also reads.
void RunStreamOps(const std::uint8_t* data, std::size_t size) {
    // One byte is needed for the split and at least one for the input.
    if (size < 2) return;
    // Sets how many leading input bytes run as operations. With size 20, a first byte of 12 runs
    // 12 of them, while 200 gives 200 % 20 = 0 and runs none.
    const std::size_t split = data[0] % size;
    std::vector<std::uint8_t> input(data + 1, data + size);
    NetStream in;
    // Reading starts at offset 0, so the operation bytes are also the first data the reads see.
    // The stream is attached to the vector, which must outlive it.
    in.attach(input, 0, static_cast<std::int32_t>(input.size()), static_cast<std::int32_t>(input.size()));
    NetStream out;
    std::vector<std::int32_t> ints;
    std::vector<std::string> strings;
    std::string text;
    std::array<std::int16_t, 8> shorts{};
    for (std::size_t i = 0; i < split && i < input.size(); ++i) {
        const std::uint8_t op = input[i];
        // The high four bits are the argument and the low four the operation: 0x34 is operation 4
        // with argument 3.
        const std::int32_t arg = op >> 4;
        try {
            switch (op & 0x0F) {
                case 0:
                    in.unmarshal_int();
                    break;
                case 1:
                    in.unmarshal_double();
                    break;
                case 2:
                    in.ReadString(text);
                    break;
                case 3:
                    in.unmarshal_bytes();
                    break;
                case 4:
                    // Argument 0 asks for -2 elements, 1 for one and 15 for 43, so a negative
                    // count is tried too.
                    in.Read(ints, arg * 3 - 2);
                    break;
                case 5:
                    // The argument reaches 15 while the span holds 8, so counts beyond the span
                    // are tried as well.
                    in.Read(std::span<std::int16_t>(shorts), arg);
                    break;
                case 6:
                    in.Read(strings, arg % 3);
                    break;
                case 7:
                    in.pop(arg);
                    break;
                case 8:
                    out.Write(text);
                    break;
                case 9:
                    out.Write(std::span<const std::int32_t>(ints), static_cast<std::int32_t>(ints.size()));
                    break;
                case 10:
                    out.Write(static_cast<std::int64_t>(op));
                    break;
                case 11:
                    out.unmarshal_short();
                    break;
                case 12:
                    out.ReadString(text);
                    break;
                case 13:
                    out.readFlip(arg);
                    break;
                case 14:
                    // Sizes run from 0 to 105 in steps of 7, which can shrink the stream as well
                    // as grow it.
                    out.resize(arg * 7);
                    break;
                case 15:
                    out.reset(arg & 1);
                    break;
            }
        } catch (const client::Net::UnmarshalException&) {
        }
        // These containers live through the whole program and ints is written back by operation 9,
        // so the limits bound what a long program can build up.
        if (ints.size() > 4096) ints.clear();
        if (strings.size() > 256) strings.clear();
    }
}

}  // namespace

int RunNetFuzzInput(const std::uint8_t* data, std::size_t size) {
    // Created on the first call and deliberately kept for the life of the process. This saves the
    // connects on later inputs and runs no destructors at exit, but a failure may depend on the
    // inputs that came before it.
    static Harness* const h = new Harness();
    if (size < 1) return 0;
    const std::uint8_t* rest = data + 1;
    const auto n = static_cast<std::int32_t>(size - 1);
    try {
        // The modulo gives every first byte a mode: 9 % 6 = 3 selects the UDP packet.
        switch (data[0] % kModes) {
            case kLoginPacket:
                h->hub.OnNetRecv(h->login, rest, n);
                break;
            case kGatePacket:
                h->hub.OnNetRecv(h->gate, rest, n);
                break;
            case kRaceTcpPacket:
                h->hub.OnNetRecv(h->race, rest, n);
                break;
            case kRaceUdpPacket:
                h->hub.OnNetUdpRecv(7, rest, n);
                break;
            case kDecoder: {
                // Two bytes are needed for the index; exactly two leave an empty body, which is
                // still decoded.
                if (n < 2) break;
                const auto types = client::Net::ProtocolTypes();
                const std::size_t index = (rest[0] | static_cast<std::size_t>(rest[1]) << 8) % types.size();
                // An exact-size heap copy: a read past the body is an out-of-bounds read ASan sees.
                std::vector<std::uint8_t> body(rest + 2, rest + n);
                NetStream s;
                s.attach(body, 0, static_cast<std::int32_t>(body.size()),
                         static_cast<std::int32_t>(body.size()));
                // The decoder is called directly here, so its exception for a short body is an
                // expected result. Another std::exception passes on to the outer handler and
                // traps.
                try {
                    types[index].decodeFresh(s, static_cast<int>(body.size()));
                } catch (const client::Net::UnmarshalException&) {
                }
                break;
            }
            case kStreamOps:
                RunStreamOps(rest, size - 1);
                break;
        }
    } catch (const std::exception& e) {
        // Nothing may escape the receive paths; reaching here is a finding.
        __builtin_trap();
    }
    return 0;
}

}  // namespace fray::fuzz
