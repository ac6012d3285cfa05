/*
 * Reads facts about the host from the operating system and builds a stable identifier for the
 * device. ComputeIdentifier tries the machine-id files, then a file in the persistent data folder,
 * then a fixed text, and each way yields 40 lowercase hex digits. The identifier is worked out on
 * the first request and reused for the rest of the process.
 */
#include "engine/system_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "engine/application.h"
#include "engine/file_io.h"
#include "engine/log.h"

namespace engine {
namespace {

// n must lie between 1 and 31, because shifting a 32-bit value by 32 is undefined; the hash uses
// 1, 5 and 30.
std::uint32_t Rotl(std::uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// A missing or unreadable file gives an empty string, which callers treat as having no identifier.
std::string ReadFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    return Trimmed(line);
}

// Uppercase digits fail, as Sha1Hex writes lowercase. A stored line that fails here is replaced by
// a new identifier.
bool IsHex40(const std::string& s) {
    if (s.size() != 40) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string ComputeIdentifier() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        const std::string id = ReadFirstLine(path);
        // The prefix is part of the hashed bytes, so changing it would change the identifier of
        // each device that has a machine id.
        if (!id.empty()) return Sha1Hex("fray-device:" + id);
    }
    try {
        return LoadOrCreateDeviceIdentifier(
            (std::filesystem::path(Application::persistentDataPath()) / "device_id").string());
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("no stable device identifier: ") + e.what());
        // Hashing a constant keeps the result the same from run to run, but it does not tell
        // devices apart.
        return Sha1Hex("fray-device:unknown");
    }
}

}  // namespace

// Data scrambled with the identifier is unreadable once it changes, so the kept file is written
// atomically: a crash while writing it must not leave a torn identifier that is then replaced.
std::string LoadOrCreateDeviceIdentifier(const std::string& file) {
    std::string stored = ReadFirstLine(file);
    if (IsHex40(stored)) return stored;
    std::random_device rd;
    std::string seed;
    for (int i = 0; i < 8; ++i) seed += std::to_string(rd());
    stored = Sha1Hex(seed);
    // ReadFirstLine drops the newline again, so the next start finds exactly 40 characters.
    WriteFileAtomically(file, stored + "\n");
    return stored;
}

std::string Sha1Hex(const std::string& bytes) {
    std::uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    std::string msg = bytes;
    // The length is taken in bits before padding. A 3-byte input grows to 4 with the marker, to 56
    // with zeros and to 64 with the length; a 56-byte input needs a second chunk and ends at 128.
    const std::uint64_t bitLength = static_cast<std::uint64_t>(bytes.size()) * 8u;
    msg += static_cast<char>(0x80);
    while (msg.size() % 64 != 56) msg += '\0';
    for (int i = 7; i >= 0; --i) msg += static_cast<char>((bitLength >> (8 * i)) & 0xFFu);
    for (std::size_t chunk = 0; chunk < msg.size(); chunk += 64) {
        std::uint32_t w[80];
        for (int i = 0; i < 16; ++i) {
            // Reading the bytes as unsigned keeps values from 0x80 up from being sign-extended
            // into the word.
            const auto* p = reinterpret_cast<const unsigned char*>(msg.data() + chunk + 4 * i);
            w[i] =
                (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
        }
        for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            std::uint32_t f, k;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999u;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1u;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDCu;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6u;
            }
            const std::uint32_t temp = Rotl(a, 5) + f + e + k + w[i];
            // The shift runs from e up to a so that each variable takes its neighbour's old value.
            e = d;
            d = c;
            c = Rotl(b, 30);
            b = a;
            a = temp;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    std::ostringstream out;
    for (std::uint32_t v : h) {
        // Eight digits and the terminator; zero padding keeps the total at 40 characters.
        char buffer[9];
        std::snprintf(buffer, sizeof buffer, "%08x", v);
        out << buffer;
    }
    return out.str();
}

std::string SystemInfo::deviceUniqueIdentifier() {
    static const std::string id = ComputeIdentifier();
    return id;
}

std::string SystemInfo::deviceName() {
    char name[256] = {};
    // Passing one byte less leaves the last zero in place, so a cut name is still terminated.
    if (gethostname(name, sizeof name - 1) != 0) return "unknown";
    return name;
}

std::string SystemInfo::operatingSystem() {
    utsname u{};
    if (uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release;
}

int SystemInfo::processorCount() {
    const unsigned n = std::thread::hardware_concurrency();
    // The library may report 0 when the count is unknown.
    return n == 0 ? 1 : static_cast<int>(n);
}

}  // namespace engine
