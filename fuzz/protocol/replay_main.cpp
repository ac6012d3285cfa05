// Replays the committed corpus through FuzzDecodeAll, then a fixed set of mutations of every corpus
// file (deterministic, so a failure repeats). Runs in every build as a CTest test.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/protocol/fuzz_decode_all.h"

namespace {

constexpr int kMutationsPerFile = 3000;

// A linear congruential generator that relies on unsigned wraparound. The shift drops the low
// eight bits, which repeat with short periods, and leaves a 24-bit value.
std::uint32_t Next(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Makes one random edit. Bytes 0 and 1 are never changed, so a file that selects its decoder by
// those two bytes mostly keeps it. Files too short for the chosen edit stay as they are.
void Mutate(std::vector<std::uint8_t>& bytes, std::uint32_t& state) {
    switch (Next(state) % 4) {
        case 0:  // flip a byte
            if (bytes.size() > 2)
                bytes[2 + Next(state) % (bytes.size() - 2)] ^= static_cast<std::uint8_t>(Next(state));
            break;
        case 1:  // cut the tail
            // For 10 bytes the new size is 2 + (0 to 8), so the result may also keep its full
            // length.
            if (bytes.size() > 2) bytes.resize(2 + Next(state) % (bytes.size() - 1));
            break;
        case 2:  // a count-like value somewhere
            if (bytes.size() >= 8) {
                // Starts after the four id bytes and leaves room for four more: with 10 bytes, at
                // is 4 to 6, and the last write ends at byte 9.
                const std::size_t at = 4 + Next(state) % (bytes.size() - 7);
                // Read as signed 32-bit numbers, these are -1 and the largest positive value.
                const std::uint32_t v = (Next(state) & 1) ? 0xFFFFFFFFu : 0x7FFFFFFFu;
                for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
            }
            break;
        default:  // grow
            bytes.push_back(static_cast<std::uint8_t>(Next(state)));
            break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR...\n", argv[0]);
        return 2;
    }
    int files = 0;
    // One generator runs through all files, so a file's mutations depend on how many files were
    // replayed before it.
    std::uint32_t state = 20261226u;
    for (int i = 1; i < argc; ++i) {
        for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                                  std::istreambuf_iterator<char>());
            client::Net::FuzzDecodeAll(bytes.data(), bytes.size());
            for (int m = 0; m < kMutationsPerFile; ++m) {
                std::vector<std::uint8_t> mutated = bytes;
                const int rounds = 1 + static_cast<int>(Next(state) % 3);
                for (int r = 0; r < rounds; ++r) Mutate(mutated, state);
                client::Net::FuzzDecodeAll(mutated.data(), mutated.size());
            }
            ++files;
        }
    }
    std::printf("replayed %d corpus files\n", files);
    // A decoder fault ends the process by a trap or an uncaught exception, so this line only has
    // to tell whether there was a corpus.
    return files > 0 ? 0 : 1;
}
