// The fuzz entry over the data loaders: one input is a data file's text, parsed once and read as a
// scene, as a template, as a data asset and as a state-machine file. Engine exceptions (DataError
// and its siblings) are the expected answer to bad data; anything else escapes, so that the fuzzer
// or the replay reports it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fray::fuzz {

/// Runs one input through every loader; throws only what a loader should never throw.
int RunDataFuzzInput(const std::uint8_t* data, std::size_t size);

}  // namespace fray::fuzz
