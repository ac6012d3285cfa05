// The InputCommand forms of the race-server and development streams: the 4-byte wire form of a
// command.
#include "engine/exception.h"
#include "engine/format.h"
#include "engine/type_registry.h"
#include "match/net_race.h"
#include "match/network_frame_stream.h"

FRAY_REGISTER_TYPE(NetWorkRCFrameStream, "NetWorkRCFrameStream", "Match/NetWorkRCFrameStream");
FRAY_REGISTER_TYPE(NetworkFrameStream, "NetworkFrameStream", "Match/NetworkFrameStream");

namespace {

std::vector<std::uint8_t> CommandBytes(const InputCommand& command) {
    std::vector<std::uint8_t> bytes(InputCommand::BYTEARRAY_LENGTH, 0);
    InputCommand::ConvertToBytes(command, bytes, 0);
    return bytes;
}

/// A relayed command is exactly one 4-byte form; anything else is refused.
InputCommand CommandOf(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != InputCommand::BYTEARRAY_LENGTH)
        throw engine::ArgumentException(
            engine::Format("a command is {0} bytes, not {1}", InputCommand::BYTEARRAY_LENGTH, bytes.size()));
    InputCommand command;
    InputCommand::ConvertFromBytes(bytes, command, 0);
    return command;
}

}  // namespace

std::vector<std::uint8_t> NetWorkRCFrameStream::CommandToBytes(const InputCommand& command) {
    return CommandBytes(command);
}

InputCommand NetWorkRCFrameStream::BytesToCommand(std::span<const std::uint8_t> bytes) {
    return CommandOf(bytes);
}

std::vector<std::uint8_t> NetworkFrameStream::CommandToBytes(const InputCommand& command) {
    return CommandBytes(command);
}

InputCommand NetworkFrameStream::BytesToCommand(std::span<const std::uint8_t> bytes) {
    return CommandOf(bytes);
}
