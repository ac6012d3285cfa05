// Facts about the device.
#pragma once

#include <string>

namespace engine {

class SystemInfo {
public:
    /// A stable identifier of this device: 40 lowercase hex characters, derived (one-way) from the
    /// machine id, else generated once and kept in the persistent data folder. Not secret, but not
    /// for logs either.
    static std::string deviceUniqueIdentifier();
    static std::string deviceName();
    static std::string operatingSystem();
    static int processorCount();
};

/// The identifier kept in `file` when it holds one; else a new random one, written atomically
/// to `file` (throws IOException when it cannot be written). Used when there is no machine id.
std::string LoadOrCreateDeviceIdentifier(const std::string& file);

/// SHA-1 of the bytes as 40 lowercase hex characters.
std::string Sha1Hex(const std::string& bytes);

}  // namespace engine
