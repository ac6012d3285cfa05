// Helpers of the protocol tests: byte vectors written as hex text, streams over them, recording links.
#pragma once

#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "net/client_net.h"
#include "net/net_stream.h"
#include "net/protocol/protocol_catalog.h"

namespace client::Net::testing {

/// "02 01 00 00" -> {0x02, 0x01, 0x00, 0x00}; blanks are ignored.
inline std::vector<std::uint8_t> Hex(std::string_view text) {
    std::vector<std::uint8_t> out;
    int high = -1;
    for (char ch : text) {
        if (std::isspace(static_cast<unsigned char>(ch))) continue;
        const int v = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : std::tolower(ch) - 'a' + 10;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

/// A stream reading exactly `bytes` (kept alive by the caller).
inline void AttachReading(NetStream& s, std::vector<std::uint8_t>& bytes) {
    s.attach(std::span<std::uint8_t>(bytes.data(), bytes.size()), static_cast<std::int32_t>(bytes.size()));
}

inline std::vector<std::uint8_t> Written(const NetStream& s) {
    return std::vector<std::uint8_t>(s.array(), s.array() + s.WritePos());
}

/// What decoding a body as one catalogue type gave: the decoder's result, or the error it raised.
struct Outcome {
    int result = 0;
    std::string error;  ///< empty when no error was raised
};

/// Decodes `hex` into a fresh object of the named record or message.
inline Outcome DecodeAs(std::string_view typeName, std::string_view hex) {
    const ProtocolType* type = nullptr;
    for (const ProtocolType& t : ProtocolTypes()) {
        if (typeName == t.name) type = &t;
    }
    if (type == nullptr) {
        ADD_FAILURE() << "no type " << typeName;
        return {};
    }
    auto bytes = Hex(hex);
    NetStream s;
    AttachReading(s, bytes);
    Outcome o;
    try {
        o.result = type->decodeFresh(s, static_cast<int>(bytes.size()));
    } catch (const UnmarshalException& e) {
        o.error = e.what();
    }
    return o;
}

/// A table row: a body, and the result or error its decoder must give.
struct DecodeCase {
    const char* type;
    const char* hex;
    int result;         ///< expected result when `error` is empty
    const char* error;  ///< expected error text, or "" when none is raised
};

inline void CheckDecodeCases(std::span<const DecodeCase> cases) {
    for (const DecodeCase& c : cases) {
        const Outcome o = DecodeAs(c.type, c.hex);
        EXPECT_EQ(o.error, c.error) << c.type << " " << c.hex;
        if (std::string_view(c.error).empty()) {
            EXPECT_EQ(o.result, c.result) << c.type << " " << c.hex;
        }
    }
}

/// A hub without sockets whose three links keep every packet they are handed.
class RecordingHub {
public:
    ClientNet net;
    std::vector<std::vector<std::uint8_t>> packets;
    std::vector<NetServer> links;  ///< the link of each packet
    bool accept = true;            ///< what the links answer
    bool sentFromSendBuffer = false;

    RecordingHub() {
        net.SendCLData = Recorder(NetServer::Login);
        net.SendCTData = Recorder(NetServer::Gate);
        net.SendCRData = Recorder(NetServer::Race);
    }

private:
    ClientNet::SendFn Recorder(NetServer link) {
        return [this, link](const std::uint8_t* data, std::int32_t size, std::string_view) {
            sentFromSendBuffer = data == net.sendBuffer().data();
            packets.emplace_back(data, data + size);
            links.push_back(link);
            return accept;
        };
    }
};

}  // namespace client::Net::testing
