#include "core/hash_id.h"

#include <gtest/gtest.h>

namespace {

TEST(HashIDTest, Encode62IsLeastSignificantDigitFirst) {
    struct Case {
        uint64_t value;
        const char* id;
    };
    const Case cases[] = {
        {0, "00000000000"},          {61, "Z0000000000"}, {62, "01000000000"}, {10 + 36 * 62, "aA000000000"},
        {UINT64_MAX, "fyha61AhGYl"},
    };
    for (const Case& c : cases) EXPECT_EQ(HashID::Encode62(c.value), c.id) << c.value;
}

TEST(HashIDTest, HashUserIdFollowsTheMultiplicativeHash) {
    EXPECT_EQ(HashID::HashUserId(u""), 1);
    // h = 'a' + 65599 = 65696; 65696 ^ (65696 >> 16) = 65697.
    EXPECT_EQ(HashID::HashUserId(u"a"), 65697);
    // Wraps at 32 bits and shifts with the sign: computed independently in 64-bit arithmetic.
    int64_t h = 1;
    for (char16_t c : std::u16string(u"player\u00e9")) h = (c + h * 65599) & 0xffffffffLL;
    const auto h32 = static_cast<int32_t>(static_cast<uint32_t>(h));
    EXPECT_EQ(HashID::HashUserId(u"player\u00e9"), h32 ^ (h32 >> 16));
}

TEST(HashIDTest, NextIdsAreNewElevenCharacterIdsWithTheUserInTheLowDigits) {
    const std::string a = HashID::next();
    const std::string b = HashID::GetNextId();
    EXPECT_NE(a, b);
    for (const std::string& id : {a, b}) {
        EXPECT_EQ(id.size(), 11u);
        EXPECT_TRUE(HashID::Known(id));
    }
    // Read back, the low 32 bits are the author hash.
    for (const std::string& id : {a, b}) {
        uint64_t value = 0;
        for (auto it = id.rbegin(); it != id.rend(); ++it) {
            const char c = *it;
            const int digit = c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : c - 'A' + 36;
            value = value * 62 + static_cast<uint64_t>(digit);
        }
        EXPECT_EQ(static_cast<uint32_t>(value), static_cast<uint32_t>(HashID::HashUserId()));
        EXPECT_LT(value >> 32, 2147483647u);
    }
}

TEST(HashIDTest, DeclaredIdsAreKnown) {
    EXPECT_FALSE(HashID::Known("declTest001"));
    GameEventID id("declTest001");
    EXPECT_EQ(id.id(), "declTest001");
    EXPECT_TRUE(HashID::Known("declTest001"));
}

}  // namespace
