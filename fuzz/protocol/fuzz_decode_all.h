// One fuzz entry over every decoder of the protocol catalogue.
#pragma once

#include <cstddef>
#include <cstdint>

namespace client::Net {

/// Runs one decoder on fuzz input. When the first four bytes are a message's command id
/// (little-endian), the rest is that message's body; otherwise the first two bytes pick a record or
/// message by its place in the catalogue and the rest is its body. A decoding error or a refused body
/// is an expected outcome; anything else (a crash, another exception) is a fault. Returns 0.
int FuzzDecodeAll(const std::uint8_t* data, std::size_t size);

}  // namespace client::Net
