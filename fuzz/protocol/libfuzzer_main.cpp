/*
 * Hands each input from libFuzzer to FuzzDecodeAll and returns its result.
 */
#include <cstddef>
#include <cstdint>

#include "fuzz/protocol/fuzz_decode_all.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return client::Net::FuzzDecodeAll(data, size);
}
