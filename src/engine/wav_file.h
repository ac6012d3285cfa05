// RIFF/WAVE sample files: reading 8-, 16-, 24- and 32-bit PCM and 32-bit float files (mono or
// stereo) into 16-bit samples, and writing 16-bit PCM.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct PcmData {
    int sampleRate = 0;
    int channels = 0;
    /// Interleaved, channels samples per frame.
    std::vector<std::int16_t> samples;

    int frames() const { return channels > 0 ? static_cast<int>(samples.size() / channels) : 0; }
    float seconds() const { return sampleRate > 0 ? static_cast<float>(frames()) / sampleRate : 0.0f; }
};

/// Decodes a WAVE file's bytes. Throws IOException naming what is wrong (not RIFF/WAVE, no format
/// or data chunk, a chunk running past the end, an unsupported encoding, more than two channels, a
/// sample rate outside 1..384000 Hz); `what` names the file in the message.
PcmData DecodeWav(std::string_view bytes, const std::string& what = "WAV data");
/// The bytes of a 16-bit PCM WAVE file.
std::string EncodeWav(const PcmData& pcm);
/// Writes a 16-bit PCM WAVE file crash-safely (temporary file, then rename). Throws IOException.
void WriteWavFile(const std::string& path, const PcmData& pcm);
/// Reads and decodes a WAVE file. Throws IOException.
PcmData ReadWavFile(const std::string& path);

}  // namespace engine
