// libFuzzer's entry over the network fuzz input.
#include "net_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fray::fuzz::RunNetFuzzInput(data, size);
}
