/*
 * Converts between RIFF/WAVE bytes and interleaved 16-bit samples. DecodeWav walks the chunks
 * once, remembering the format and the data, and checks the encoding only after the walk, so the
 * two may come in either order. It then reduces each stored sample to 16 bits. EncodeWav goes the
 * other way, writing a 44-byte header and the samples through the little-endian Put helpers. The
 * two file functions add the disk access around them.
 */
#include "engine/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/exception.h"
#include "engine/file_io.h"

namespace engine {

namespace {

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;

// Builds the value from little-endian bytes whatever the host's byte order. The cast to unsigned
// char stops a byte of 0x80 or more from being sign-extended into the higher bits. The caller must
// ensure that at + 3 lies inside b.
std::uint32_t U32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t U16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

void Put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Scales by 32767 on both sides, so 1 gives 32767, -1 gives -32767 and -32768 is never produced.
// NaN and infinities become silence before the rounding, which has no defined result for them.
std::int16_t FromFloat(float f) {
    if (!std::isfinite(f)) return 0;
    const float clamped = std::clamp(f, -1.0f, 1.0f);
    return static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
}

struct Format {
    std::uint16_t tag = 0;
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    int blockAlign = 0;
};

}  // namespace

PcmData DecodeWav(std::string_view bytes, const std::string& what) {
    // Always throws; the return type only lets callers write "return fail(...)".
    auto fail = [&](const std::string& why) -> PcmData { throw IOException(what + ": " + why); };
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return fail("not a RIFF/WAVE file");
    Format format;
    bool haveFormat = false;
    std::string_view data;
    bool haveData = false;
    std::size_t at = 12;
    // Fewer than 8 bytes left cannot hold a chunk header, so such a tail is ignored. This also
    // ends the loop when the padding step moves `at` one past the end.
    while (at + 8 <= bytes.size()) {
        const std::string_view id = bytes.substr(at, 4);
        const std::uint32_t size = U32(bytes, at + 4);
        at += 8;
        // The loop condition keeps `at` within the bytes, so the subtraction cannot wrap, whereas
        // adding size to `at` could where size_t has 32 bits.
        if (size > bytes.size() - at)
            return fail("chunk '" + std::string(id) + "' runs past the end of the file");
        const std::string_view body = bytes.substr(at, size);
        if (id == "fmt ") {
            if (size < 16) return fail("format chunk too short");
            format.tag = U16(body, 0);
            format.channels = U16(body, 2);
            // The cap keeps a large rate from turning negative as an int, and it is still high
            // enough to fail the range check below.
            format.sampleRate = static_cast<int>(std::min<std::uint32_t>(U32(body, 4), 1u << 30));
            format.blockAlign = U16(body, 12);
            format.bits = U16(body, 14);
            if (format.tag == kExtensible) {
                if (size < 40) return fail("extensible format chunk too short");
                format.tag = U16(body, 24);  // the sub-format GUID starts with the format tag
            }
            haveFormat = true;
        } else if (id == "data") {
            // A view into the caller's bytes, not a copy. If there are several data chunks, the
            // last one wins.
            data = body;
            haveData = true;
        }
        at += size + (size & 1u);  // chunks are padded to an even length
    }
    if (!haveFormat) return fail("no format chunk");
    if (!haveData) return fail("no data chunk");
    if (format.channels < 1 || format.channels > 2) return fail("only mono and stereo files are supported");
    if (format.sampleRate < 1 || format.sampleRate > 384000) return fail("sample rate out of range");
    const bool pcm = format.tag == kPcm &&
                     (format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32);
    const bool ieee = format.tag == kFloat && format.bits == 32;
    if (!pcm && !ieee) return fail("unsupported encoding (PCM 8/16/24/32-bit or 32-bit float only)");
    const int bytesPerSample = format.bits / 8;
    // A 24-bit stereo file, for example, must state 3 * 2 = 6 bytes per frame; the loop below
    // relies on samples being packed like that.
    if (format.blockAlign != bytesPerSample * format.channels) return fail("block alignment does not match");

    PcmData out;
    out.sampleRate = format.sampleRate;
    out.channels = format.channels;
    const std::size_t count = data.size() / static_cast<std::size_t>(bytesPerSample);
    // Drops an incomplete last frame: 7 bytes of 16-bit stereo hold 3 samples, of which 2 are
    // kept.
    const std::size_t whole = count - count % static_cast<std::size_t>(format.channels);
    out.samples.resize(whole);
    for (std::size_t i = 0; i < whole; ++i) {
        const std::size_t p = i * static_cast<std::size_t>(bytesPerSample);
        std::int16_t s = 0;
        if (ieee) {
            float f;
            const std::uint32_t raw = U32(data, p);
            // Copying the bits reads the float without breaking the aliasing rules.
            std::memcpy(&f, &raw, sizeof f);
            s = FromFloat(f);
        } else if (format.bits == 8) {
            // 8-bit samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and
            // 255 becomes 32512.
            s = static_cast<std::int16_t>((static_cast<int>(static_cast<unsigned char>(data[p])) - 128) *
                                          256);
        } else {
            // The top 16 bits of a little-endian sample of 16, 24 or 32 bits.
            const std::size_t top = p + static_cast<std::size_t>(bytesPerSample) - 2;
            // For 24 bits, top is p + 1. The lower bits are cut off, not rounded.
            s = static_cast<std::int16_t>(U16(data, top));
        }
        out.samples[i] = s;
    }
    return out;
}

std::string EncodeWav(const PcmData& pcm) {
    if (pcm.channels < 1 || pcm.channels > 2 || pcm.sampleRate < 1)
        throw ArgumentException("EncodeWav: mono or stereo samples with a positive rate expected");
    const std::size_t dataBytes = pcm.samples.size() * 2;
    // The RIFF size field below holds 36 + dataBytes, which must fit in 32 bits.
    if (dataBytes > std::numeric_limits<std::uint32_t>::max() - 36)
        throw ArgumentException("EncodeWav: too many samples for one file");
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // Counts what follows this field: the 44 header bytes less the first 8, plus the samples.
    Put32(out, static_cast<std::uint32_t>(36 + dataBytes));
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, kPcm);
    Put16(out, static_cast<std::uint16_t>(pcm.channels));
    Put32(out, static_cast<std::uint32_t>(pcm.sampleRate));
    // Bytes per second: 44100 Hz in stereo gives 176400.
    Put32(out, static_cast<std::uint32_t>(pcm.sampleRate * pcm.channels * 2));
    Put16(out, static_cast<std::uint16_t>(pcm.channels * 2));
    Put16(out, 16);
    out += "data";
    Put32(out, static_cast<std::uint32_t>(dataBytes));
    for (std::int16_t s : pcm.samples) Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

void WriteWavFile(const std::string& path, const PcmData& pcm) {
    // Encoding comes first, so samples that EncodeWav refuses leave an existing file untouched.
    WriteFileAtomically(path, EncodeWav(pcm));
}

PcmData ReadWavFile(const std::string& path) {
    auto bytes = ReadWholeFile(path);
    if (!bytes) throw IOException("cannot read " + path);
    return DecodeWav(*bytes, path);
}

}  // namespace engine
