/*
 * Checks the byte buffer by its positions and capacity: pushes append at the write position, pops
 * take from the read position, and both go back to 0 when the content is used up. Much of it
 * concerns growth, where the usable capacity and the longer array behind it are separate figures,
 * and attached storage, which the buffer uses in place until it has to grow.
 */
#include "net/octets.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "engine/exception.h"

namespace client::Net {
namespace {

TEST(OctetsTest, RoundupIsPowerOfTwoNotBelowSixteen) {
    const std::pair<int, int> cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {5120, 8192}, {8193, 16384}};
    for (auto [in, want] : cases) EXPECT_EQ(Octets::roundup(in), want) << in;
}

// Capacity becomes 2 * (needed + old) and the array is rounded up from that. The first byte gives
// 2 * (1 + 0) = 2 in an array of 16, and the second still fits. The block then gives 2 * (40 + 2)
// = 84 in an array of 128.
TEST(OctetsTest, GrowthDoublesRequestPlusCapacity) {
    Octets o;
    EXPECT_EQ(o.array(), nullptr);
    o.push(std::uint8_t{7});
    EXPECT_EQ(o.BuffMaxSize(), 2);
    EXPECT_EQ(o.arrayLength(), 16);
    o.push(std::uint8_t{8});
    std::array<std::uint8_t, 40> block{};
    block.fill(0xAB);
    EXPECT_TRUE(o.push(block.data(), 40));
    EXPECT_EQ(o.BuffMaxSize(), 84);
    EXPECT_EQ(o.arrayLength(), 128);
    EXPECT_EQ(o.readSize(), 42);
    EXPECT_EQ(o.array()[0], 7);
    EXPECT_EQ(o.array()[41], 0xAB);
}

TEST(OctetsTest, SizedConstructorReservesRoundedStorage) {
    Octets o(5120);
    EXPECT_EQ(o.BuffMaxSize(), 5120);
    EXPECT_EQ(o.arrayLength(), 8192);
    EXPECT_EQ(o.WritePos(), 0);
}

TEST(OctetsTest, AppendCompactsWhenUnreadShorterThanReadPosition) {
    std::array<std::uint8_t, 16> storage{};
    for (int i = 0; i < 16; ++i) storage[i] = static_cast<std::uint8_t>(i);
    Octets o;
    // Two unread bytes lie behind a read position of 10. As 2 is less than 10, the push first
    // moves them to the front, although there was still room at the end.
    o.attach(storage, 10, 12, 16);
    o.push(std::uint8_t{99});
    EXPECT_EQ(o.readPos(), 0);
    EXPECT_EQ(o.WritePos(), 3);
    EXPECT_EQ(storage[0], 10);
    EXPECT_EQ(storage[1], 11);
    EXPECT_EQ(storage[2], 99);
}

TEST(OctetsTest, AttachedStorageIsLeftWhenGrowing) {
    std::array<std::uint8_t, 4> storage{};
    Octets o;
    o.attach(storage, 0, 0, 4);
    const std::uint8_t four[] = {1, 2, 3, 4};
    // Fills the attached array exactly, which is still no reason to leave it. The fifth byte is,
    // with a new capacity of 2 * (1 + 4) = 10.
    o.push(four, 4);
    EXPECT_EQ(o.array(), storage.data());
    o.push(std::uint8_t{5});
    EXPECT_NE(o.array(), storage.data());
    EXPECT_EQ(o.BuffMaxSize(), 10);
    EXPECT_EQ(std::memcmp(o.array(), four, 4), 0);
    EXPECT_EQ(o.array()[4], 5);
    EXPECT_EQ(storage[3], 4);
}

TEST(OctetsTest, AttachRejectsPositionsOutsideTheArray) {
    std::array<std::uint8_t, 8> storage{};
    Octets o;
    EXPECT_THROW(o.attach(storage, 9), engine::ArgumentOutOfRangeException);
    // The read position may not be past the write position, even when both lie inside the array.
    EXPECT_THROW(o.attach(storage, 4, 2, 8), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(o.attach(storage, 0, 9, 8), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(o.attach(storage, -1), engine::ArgumentOutOfRangeException);
}

// The write position can be moved up to the capacity of 4 and no further. A refused move leaves it
// where it was.
TEST(OctetsTest, WriteFlipRefusesBeyondCapacity) {
    Octets o;
    o.init(4);
    EXPECT_FALSE(o.writeFlip(5));
    EXPECT_EQ(o.WritePos(), 0);
    EXPECT_TRUE(o.writeFlip(4));
    EXPECT_EQ(o.writeSize(), 0);
}

TEST(OctetsTest, ReadsRewindWhenContentIsConsumed) {
    std::array<std::uint8_t, 3> storage{1, 2, 3};
    Octets o;
    o.attach(storage, 3);
    std::uint8_t b = 0;
    EXPECT_EQ(o.pop(b), 1);
    EXPECT_EQ(o.readPos(), 1);
    // Called with a count alone, pop skips bytes. This one takes the last two, so both positions
    // return to 0.
    EXPECT_EQ(o.pop(2), 2);
    EXPECT_EQ(o.readPos(), 0);
    EXPECT_EQ(o.WritePos(), 0);
    EXPECT_EQ(o.pop(b), 0);
}

// A pop takes the full request or nothing. It returns the number of bytes, not elements, so three
// shorts give 6, and a failed one leaves the target array as it was.
TEST(OctetsTest, FailedPopsTakeNothing) {
    std::array<std::uint8_t, 6> storage{1, 0, 2, 0, 3, 0};
    Octets o;
    o.attach(storage, 6);
    std::array<std::int16_t, 4> shorts{9, 9, 9, 9};
    EXPECT_EQ(o.pop(shorts.data(), 4), 0);  // 8 bytes asked, 6 unread
    EXPECT_EQ(o.pop(static_cast<std::int16_t*>(nullptr), 1), 0);
    EXPECT_EQ(o.pop(shorts.data(), 0), 0);
    EXPECT_EQ(o.pop(7), 0);
    EXPECT_EQ(o.pop(-1), 0);
    EXPECT_EQ(o.readSize(), 6);
    EXPECT_EQ(shorts[0], 9);
    EXPECT_EQ(o.pop(shorts.data(), 3), 6);
    EXPECT_EQ(shorts[2], 3);
}

// A null array is an error, but a count of zero or less on a real array counts as success and adds
// nothing.
TEST(OctetsTest, PushOfAbsentArrayIsFalse) {
    Octets o;
    EXPECT_FALSE(o.push(static_cast<const std::int32_t*>(nullptr), 2));
    const std::int32_t v[] = {1};
    EXPECT_TRUE(o.push(v, 0));
    EXPECT_TRUE(o.push(v, -3));
    EXPECT_EQ(o.readSize(), 0);
}

TEST(OctetsTest, BoolArraysTravelAsZeroOrOne) {
    Octets o;
    const bool in[] = {true, false, true};
    o.push(in, 3);
    o.push(std::uint8_t{2});
    bool out[4] = {};
    EXPECT_EQ(o.pop(out, 4), 4);
    EXPECT_TRUE(out[0]);
    EXPECT_FALSE(out[1]);
    EXPECT_TRUE(out[2]);
    EXPECT_FALSE(out[3]);  // 2 is not true on the wire
}

TEST(OctetsTest, ResetAndClear) {
    Octets o(32);
    o.push(std::uint8_t{1});
    // With false the storage is kept for reuse. With true it is released and the capacity drops to
    // 0, after which a push allocates again.
    o.reset(false);
    EXPECT_EQ(o.WritePos(), 0);
    EXPECT_NE(o.array(), nullptr);
    o.reset(true);
    EXPECT_EQ(o.array(), nullptr);
    EXPECT_EQ(o.BuffMaxSize(), 0);
    o.push(std::uint8_t{3});
    EXPECT_EQ(o.readSize(), 1);
}

TEST(OctetsTest, ReadFlipClampsToContent) {
    Octets o;
    const std::uint8_t d[] = {1, 2, 3};
    o.push(d, 3);
    o.readFlip(2);
    EXPECT_EQ(o.readPos(), 2);
    // Ten is past the three bytes of content, so everything counts as read and the buffer rewinds.
    o.readFlip(10);
    EXPECT_EQ(o.readPos(), 0);
    EXPECT_EQ(o.readSize(), 0);
}

TEST(OctetsTest, MovedFromBufferNoLongerSharesTheStorage) {
    Octets from;
    const std::uint8_t d[] = {1, 2, 3};
    from.push(d, 3);
    Octets to(std::move(from));
    EXPECT_EQ(from.array(), nullptr);
    EXPECT_EQ(from.BuffMaxSize(), 0);
    EXPECT_EQ(from.readSize(), 0);
    // If the array were still shared, this byte would overwrite the first one in the buffer that
    // took it over.
    from.push(std::uint8_t{9});  // grows storage of its own
    ASSERT_EQ(to.readSize(), 3);
    EXPECT_EQ(to.array()[0], 1);

    Octets assigned;
    assigned = std::move(to);
    EXPECT_EQ(to.array(), nullptr);
    std::uint8_t out[3] = {};
    EXPECT_EQ(assigned.pop(out, 3), 3);
    EXPECT_EQ(out[2], 3);
}

}  // namespace
}  // namespace client::Net
