// libFuzzer's entry over the data loaders.
#include "data_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fray::fuzz::RunDataFuzzInput(data, size);
}
