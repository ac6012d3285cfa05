/*
 * Builds WAV files in memory from a small description and checks what the decoder makes of them.
 * One table holds encodings with the samples they must decode to, another holds broken files with
 * the reason they must be refused for, and a last test writes a file and reads it back. Each file
 * from the builder has an unknown chunk of odd length before its data, so the cases also test that
 * such chunks are skipped.
 */
#include "engine/wav_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "engine/exception.h"

namespace {

using engine::DecodeWav;
using engine::PcmData;

// Writes the low byte first, as the format demands: 0x1234 becomes 34 12. Bits above the lowest
// sixteen are dropped.
void Put16(std::string& s, unsigned v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, unsigned v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// The tables fill this by position, as in {1, 1, 8000, 16, -1, false, true, true, 100}, where 100
// is claimedExtra. New fields belong at the end; one put in between would shift the values of
// existing cases.
struct WavSpec {
    unsigned tag = 1;
    unsigned channels = 1;
    unsigned rate = 8000;
    unsigned bits = 16;
    int blockAlign = -1;  // -1: the right one
    bool extensible = false;
    bool withFormat = true;
    bool withData = true;
    int claimedExtra = 0;  // added to the data chunk's declared size
};

std::string Build(const WavSpec& w, const std::string& payload) {
    std::string body = "WAVE";
    if (w.withFormat) {
        body += "fmt ";
        // The extensible form adds 24 bytes to the plain 16: a two-byte length field and the 22
        // bytes it announces.
        const unsigned size = w.extensible ? 40 : 16;
        Put32(body, size);
        // 0xFFFE says that the real encoding tag stands further on, in the sub-format.
        Put16(body, w.extensible ? 0xFFFE : w.tag);
        Put16(body, w.channels);
        Put32(body, w.rate);
        Put32(body, w.rate * w.channels * w.bits / 8);
        // Bytes per frame: two channels of 16 bits give 2 * 16 / 8 = 4.
        Put16(body, w.blockAlign >= 0 ? static_cast<unsigned>(w.blockAlign) : w.channels * w.bits / 8);
        Put16(body, w.bits);
        if (w.extensible) {
            Put16(body, 22);
            Put16(body, w.bits);
            Put32(body, 0);
            Put16(body, w.tag);  // first two bytes of the sub-format GUID
            body.append(14, '\0');
        }
    }
    body += "LIST";  // an unknown chunk of odd length, padded
    // The declared length is 3 although four bytes follow. The padding byte is not counted, so a
    // reader must round up to an even position to find the next chunk.
    Put32(body, 3);
    body += "abc";
    body.push_back('\0');
    if (w.withData) {
        body += "data";
        // With four bytes of payload and a claimed extra of 100, the chunk declares 104 bytes, far
        // past the end of the file.
        Put32(body, static_cast<unsigned>(static_cast<int>(payload.size()) + w.claimedExtra));
        body += payload;
    }
    std::string file = "RIFF";
    Put32(file, static_cast<unsigned>(body.size()));
    return file + body;
}

// Takes ints so that values above 127 can be listed without a narrowing error, and zero bytes are
// kept.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

struct Encoding {
    const char* name;
    WavSpec spec;
    std::string payload;
    std::vector<std::int16_t> expected;
};

class WavEncodings : public ::testing::TestWithParam<Encoding> {};

TEST_P(WavEncodings, DecodeToSixteenBitSamples) {
    const Encoding& e = GetParam();
    PcmData pcm = DecodeWav(Build(e.spec, e.payload));
    EXPECT_EQ(pcm.sampleRate, static_cast<int>(e.spec.rate));
    EXPECT_EQ(pcm.channels, static_cast<int>(e.spec.channels));
    EXPECT_EQ(pcm.samples, e.expected);
}

float F(float f) {
    return f;
}
// Copies each float as it lies in memory, which is the file's byte order on a little-endian
// machine.
std::string FloatBytes(std::initializer_list<float> values) {
    std::string s;
    for (float f : values) {
        char b[4];
        std::memcpy(b, &f, 4);
        s.append(b, 4);
    }
    return s;
}

// Eight-bit samples are unsigned around 0x80, so 0xFF gives (255 - 128) * 256. The 24-bit bytes 11
// 34 12 are 0x123411 and lose their low byte. Floats are scaled by 32767 and clamped, so 2.0 gives
// the same as 1.0. In the last case six bytes hold one four-byte frame and half of another, which
// is dropped.
INSTANTIATE_TEST_SUITE_P(
    Wav, WavEncodings,
    ::testing::Values(
        Encoding{"Pcm8", {1, 1, 8000, 8}, Bytes({0x80, 0xFF, 0x00}), {0, 127 * 256, -128 * 256}},
        Encoding{"Pcm16Stereo", {1, 2, 22050, 16}, Bytes({0x01, 0x00, 0xFF, 0xFF}), {1, -1}},
        Encoding{"Pcm24", {1, 1, 8000, 24}, Bytes({0x11, 0x34, 0x12}), {0x1234}},
        Encoding{"Float32",
                 {3, 1, 8000, 32},
                 FloatBytes({F(1.0f), F(-1.0f), F(2.0f), F(0.0f)}),
                 {32767, -32767, 32767, 0}},
        Encoding{"Extensible16", {1, 1, 8000, 16, -1, true}, Bytes({0x10, 0x00}), {16}},
        Encoding{"TrailingHalfFrameDropped", {1, 2, 8000, 16}, Bytes({1, 0, 2, 0, 3, 0}), {1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// `message` is only a part of the expected text, so the rest of the wording may change.
struct Bad {
    const char* name;
    std::string bytes;
    const char* message;
};

class WavFaults : public ::testing::TestWithParam<Bad> {};

TEST_P(WavFaults, AreRefusedWithTheirReason) {
    try {
        DecodeWav(GetParam().bytes, "hit.wav");
        FAIL() << "accepted";
    } catch (const engine::IOException& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("hit.wav"), std::string::npos);
    }
}

// Two silent 16-bit mono samples, so a case using it fails for its header and not for its payload.
const std::string kTwo = Bytes({0, 0, 0, 0});

// Each case breaks one thing. BadBlockAlign says 3 where 1 * 16 / 8 = 2 is right, and
// ThreeChannels has six bytes, one whole frame, so that only the channel count is at fault.
INSTANTIATE_TEST_SUITE_P(
    Wav, WavFaults,
    ::testing::Values(Bad{"NotRiff", "RIFX0000WAVE", "not a RIFF/WAVE file"},
                      Bad{"Empty", "", "not a RIFF/WAVE file"},
                      Bad{"NoFormat", Build({1, 1, 8000, 16, -1, false, false}, kTwo), "no format chunk"},
                      Bad{"NoData", Build({1, 1, 8000, 16, -1, false, true, false}, kTwo), "no data chunk"},
                      Bad{"DataPastTheEnd", Build({1, 1, 8000, 16, -1, false, true, true, 100}, kTwo),
                          "runs past the end"},
                      Bad{"ThreeChannels", Build({1, 3, 8000, 16}, std::string(6, '\0')), "mono and stereo"},
                      Bad{"TwelveBits", Build({1, 1, 8000, 12}, kTwo), "unsupported encoding"},
                      Bad{"FloatOf16Bits", Build({3, 1, 8000, 16}, kTwo), "unsupported encoding"},
                      Bad{"BadBlockAlign", Build({1, 1, 8000, 16, 3}, kTwo), "block alignment"},
                      Bad{"RateZero", Build({1, 1, 0, 16}, kTwo), "sample rate"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavFile, WritesAndReadsBackSixteenBitFiles) {
    testsupport::TempDir dir;
    PcmData pcm;
    pcm.sampleRate = 44100;
    pcm.channels = 2;
    // Both ends of the 16-bit range must survive unchanged. Six samples in two channels make the
    // three frames checked below.
    pcm.samples = {0, 1, -1, 32767, -32768, 12345};
    const std::string file = dir.File("mix.wav");
    engine::WriteWavFile(file, pcm);
    PcmData back = engine::ReadWavFile(file);
    EXPECT_EQ(back.sampleRate, 44100);
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.samples, pcm.samples);
    EXPECT_EQ(back.frames(), 3);
    EXPECT_THROW(engine::ReadWavFile(dir.File("missing.wav")), engine::IOException);
    // An unsupported channel count in the caller's own data is an argument error when encoding,
    // while the same count in a file is an IOException when decoding.
    pcm.channels = 3;
    EXPECT_THROW(engine::EncodeWav(pcm), engine::ArgumentException);
}

}  // namespace
