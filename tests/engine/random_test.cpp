/*
 * Checks the ranges and repeatability of Random, then the device identifier and the SHA-1 function
 * that come with the system info code. One identifier test works on a file of its own: the first
 * call creates it, later calls read it back, and damaged content is replaced.
 */
#include "engine/random.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/system_info.h"

namespace {

using engine::Random;

TEST(RandomTest, SeededSequencesRepeatAndStayInRange) {
    Random::InitState(42);
    // Putting a saved state back replays the sequence, so the same number comes again.
    const auto state = Random::state();
    const std::uint32_t first = Random::NextUInt();
    Random::set_state(state);
    EXPECT_EQ(Random::NextUInt(), first);
    for (int i = 0; i < 2000; ++i) {
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        const int r = Random::Range(-3, 4);
        ASSERT_GE(r, -3);
        // The upper bound is excluded for ints but allowed for floats.
        ASSERT_LT(r, 4);
        const float f = Random::Range(2.0f, 5.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 5.0f);
        ASSERT_LE(Random::insideUnitCircle().sqrMagnitude(), 1.0001f);
        ASSERT_NEAR(Random::onUnitSphere().magnitude(), 1.0f, 1e-4f);
    }
    // An empty range gives its lower bound. The range after it holds a single value, so the result
    // is certain even at the low end of int.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::min() + 1),
              std::numeric_limits<int>::min());
}

TEST(SystemInfoTest, DeviceIdentifierIsStableHex) {
    const std::string id = engine::SystemInfo::deviceUniqueIdentifier();
    ASSERT_EQ(id.size(), 40u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(engine::SystemInfo::deviceUniqueIdentifier(), id);
}

TEST(SystemInfoTest, KeptIdentifierIsReusedAndATornOneReplaced) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("fray-device-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "device_id").string();
    const std::string first = engine::LoadOrCreateDeviceIdentifier(file);
    ASSERT_EQ(first.size(), 40u);
    EXPECT_EQ(engine::LoadOrCreateDeviceIdentifier(file), first);
    // 17 of 40 digits must not pass as an identifier. The second load below shows that the
    // replacement was written back to the file.
    std::ofstream(file) << first.substr(0, 17);  // a write cut short
    const std::string second = engine::LoadOrCreateDeviceIdentifier(file);
    EXPECT_EQ(second.size(), 40u);
    EXPECT_EQ(engine::LoadOrCreateDeviceIdentifier(file), second);
    EXPECT_FALSE(fs::exists(file + ".tmp"));
    fs::remove_all(dir);
}

TEST(SystemInfoTest, Sha1KnownAnswers) {
    EXPECT_EQ(engine::Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(engine::Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // With padding, 1000 bytes fill 16 blocks of 64 bytes, so the state carried from block to
    // block is tested too.
    EXPECT_EQ(engine::Sha1Hex(std::string(1000, 'a')), "291e9a6c66994949b57ba5e650361e98fc36b1ba");
}

}  // namespace
