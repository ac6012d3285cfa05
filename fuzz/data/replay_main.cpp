// Replays every file of the given folders (or files) through the data fuzz entry, in name order, then
// a fixed set of mutations of each (deterministic, so a failure repeats): bytes flipped, tails cut,
// slices doubled, and hostile tokens (numbers beyond every range, deep nesting, NUL bytes) put in.
// CTest runs the committed corpus this way. Fails when an input escapes with a non-engine exception
// or when no input was found.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data_fuzz_entry.h"

namespace {

constexpr int kMutationsPerFile = 1000;

const char* const kTokens[] = {
    "1e999",
    "-1e999",
    "18446744073709551615",
    "18446744073709551611",
    "9223372036854775808",
    "4294967296",
    "-1",
    "0.5",
    "null",
    "true",
    "\"\\u0000\"",
    "\"a\\u001b[2J\"",
    "[",
    "]",
    "{",
    "}",
    ",",
    ":",
    "\"",
    "{\"$ref\": 18446744073709551615}",
    "{\"$asset\": \"../x\"}",
    "{\"$type\": \"Mesh\"}",
    "\"Infinity\"",
    "{\"template\": \"Prefabs/Demo/Walker\"}",
    "\"id\": 1, ",
    "\"layer\": 4294967297, ",
};

std::uint32_t Next(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

void Mutate(std::string& text, std::uint32_t& state) {
    const std::size_t at = text.empty() ? 0 : Next(state) % (text.size() + 1);
    switch (Next(state) % 5) {
        case 0:  // flip a byte
            if (!text.empty()) text[at % text.size()] ^= static_cast<char>(1 + Next(state) % 255);
            break;
        case 1:  // cut the tail
            text.resize(at);
            break;
        case 2:  // double a slice
            if (!text.empty()) {
                const std::size_t from = Next(state) % text.size();
                const std::size_t length = std::min<std::size_t>(1 + Next(state) % 64, text.size() - from);
                text.insert(at, text.substr(from, length));
            }
            break;
        case 3:  // open many levels
            text.insert(at, std::string(1 + Next(state) % 400, (Next(state) & 1) ? '[' : '{'));
            break;
        default:  // a hostile token
            text.insert(at, kTokens[Next(state) % std::size(kTokens)]);
            break;
    }
}

bool Run(const std::string& text, const std::string& what) {
    try {
        fray::fuzz::RunDataFuzzInput(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: escaped with %s\n", what.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: escaped with an unknown exception\n", what.c_str());
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        if (std::filesystem::is_directory(argv[i])) {
            for (const auto& e : std::filesystem::directory_iterator(argv[i]))
                if (e.is_regular_file()) files.push_back(e.path());
        } else if (std::filesystem::is_regular_file(argv[i])) {
            files.emplace_back(argv[i]);
        }
    }
    std::sort(files.begin(), files.end());
    int failures = 0;
    std::uint32_t state = 20261226u;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!Run(text, f.string())) ++failures;
        for (int m = 0; m < kMutationsPerFile; ++m) {
            std::string mutated = text;
            const int rounds = 1 + static_cast<int>(Next(state) % 3);
            for (int r = 0; r < rounds; ++r) Mutate(mutated, state);
            if (!Run(mutated, f.string() + " mutation " + std::to_string(m))) ++failures;
        }
    }
    std::printf("replayed %zu corpus files with %d mutations each, %d failures\n", files.size(),
                kMutationsPerFile, failures);
    return files.empty() || failures > 0 ? 1 : 0;
}
