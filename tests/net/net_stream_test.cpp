/*
 * Pins down the byte format that NetStream writes and reads, and what it does when a body is too
 * short. Tests either write into an empty stream and look at the unread bytes, or lay a stream
 * over a prepared vector and read from it. Single values and strings raise UnmarshalException on a
 * short body, while array and list reads of numbers report through their bool result. Several
 * tests check the read position as well, because it rewinds to 0 once everything is consumed.
 */
#include "net/net_stream.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <vector>

namespace client::Net {
namespace {

// Copies what lies between the read and write positions without moving either, so the same stream
// can still be read afterwards.
std::vector<std::uint8_t> Bytes(const NetStream& s) {
    return std::vector<std::uint8_t>(s.array() + s.readPos(), s.array() + s.WritePos());
}

// The stream is laid over the caller's vector, which therefore has to outlive it. The non-const
// reference keeps temporaries from being passed.
NetStream Over(std::vector<std::uint8_t>& bytes) {
    NetStream s;
    s.Attach(bytes, static_cast<std::int32_t>(bytes.size()));
    return s;
}

// One row pairs a writer with the exact bytes it must produce and a reader that must get the value
// back from them.
struct ScalarCase {
    const char* name;
    std::function<void(NetStream&)> write;
    std::vector<std::uint8_t> wire;
    std::function<bool(NetStream&)> readsBack;
};

// Low byte first: -16579791 is 0xFF030331 in two's complement and so appears as 31 03 03 FF.
// Negative values and distinct bytes are used so that a wrong sign or byte order cannot pass.
TEST(NetStreamTest, ScalarsAreLittleEndianAndReadBack) {
    const std::vector<ScalarCase> cases = {
        {"bool", [](NetStream& s) { s.Write(true); }, {1}, [](NetStream& s) { return s.unmarshal_bool(); }},
        {"byte",
         [](NetStream& s) { s.Write(std::uint8_t{0xFE}); },
         {0xFE},
         [](NetStream& s) { return s.unmarshal_byte() == 0xFE; }},
        {"sbyte",
         [](NetStream& s) { s.Write(std::int8_t{-2}); },
         {0xFE},
         [](NetStream& s) { return s.unmarshal_sbyte() == -2; }},
        {"short",
         [](NetStream& s) { s.Write(std::int16_t{-2}); },
         {0xFE, 0xFF},
         [](NetStream& s) { return s.unmarshal_short() == -2; }},
        {"ushort",
         [](NetStream& s) { s.Write(std::uint16_t{0x1234}); },
         {0x34, 0x12},
         [](NetStream& s) { return s.unmarshal_ushort() == 0x1234; }},
        {"int",
         [](NetStream& s) { s.Write(std::int32_t{-16579791}); },
         {0x31, 0x03, 0x03, 0xFF},
         [](NetStream& s) { return s.unmarshal_int() == -16579791; }},
        {"uint",
         [](NetStream& s) { s.Write(std::uint32_t{0x0E000029}); },
         {0x29, 0x00, 0x00, 0x0E},
         [](NetStream& s) { return s.unmarshal_uint() == 0x0E000029u; }},
        {"long",
         [](NetStream& s) { s.Write(std::int64_t{-2}); },
         {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         [](NetStream& s) { return s.unmarshal_long() == -2; }},
        {"ulong",
         [](NetStream& s) { s.Write(std::uint64_t{0x0102030405060708}); },
         {8, 7, 6, 5, 4, 3, 2, 1},
         [](NetStream& s) { return s.unmarshal_ulong() == 0x0102030405060708u; }},
        {"float",
         [](NetStream& s) { s.Write(1.5f); },
         {0x00, 0x00, 0xC0, 0x3F},
         [](NetStream& s) { return s.unmarshal_float() == 1.5f; }},
        {"double",
         [](NetStream& s) { s.Write(-2.0); },
         {0, 0, 0, 0, 0, 0, 0, 0xC0},
         [](NetStream& s) { return s.unmarshal_double() == -2.0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetStream s;
        c.write(s);
        // Checked before reading, because the read consumes the bytes and Bytes() would then
        // return nothing.
        EXPECT_EQ(Bytes(s), c.wire);
        EXPECT_TRUE(c.readsBack(s));
        EXPECT_EQ(s.readSize(), 0);
        // The position is 0 and not the value's width, since taking the last byte rewinds the
        // stream.
        EXPECT_EQ(s.GetCurPos(), 0);
    }
}

TEST(NetStreamTest, MixedBodyMatchesWireExample) {
    NetStream s;
    s.Write(1);
    s.Write(std::int16_t{-2});
    s.Write("abc");
    // Four bytes for the int, two for the short, then a two-byte count and three letters: 11 in
    // all, with no padding or type marks.
    EXPECT_EQ(Bytes(s), (std::vector<std::uint8_t>{1, 0, 0, 0, 0xFE, 0xFF, 3, 0, 'a', 'b', 'c'}));
    EXPECT_EQ(s.dataSize(), 11);
}

TEST(NetStreamTest, EmptyAndAbsentStringsAreTwoZeroBytes) {
    NetStream s;
    s.WriteString("");
    s.Write(static_cast<const char*>(nullptr));
    EXPECT_EQ(Bytes(s), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // Starts non-empty to show that reading a zero count clears the target instead of leaving it
    // as it was.
    std::string out = "x";
    s.ReadString(out);
    EXPECT_EQ(out, "");
}

TEST(NetStreamTest, BoolReadsTrueOnlyForOne) {
    std::vector<std::uint8_t> wire = {0, 1, 2, 0xFF};
    NetStream s = Over(wire);
    const bool want[] = {false, true, false, false};
    for (bool w : want) {
        // Starts as the opposite of the expected value, so a Read that stored nothing would fail.
        bool v = !w;
        s.Read(v);
        EXPECT_EQ(v, w);
    }
}

TEST(NetStreamTest, PositionAdvancesThenRewindsAtEnd) {
    std::vector<std::uint8_t> wire(12, 0);
    NetStream s = Over(wire);
    s.unmarshal_int();
    EXPECT_EQ(s.GetCurPos(), 4);
    s.unmarshal_int();
    EXPECT_EQ(s.GetCurPos(), 8);
    // The third int takes the last of the 12 bytes, so the position goes back to 0 instead of on
    // to 12.
    s.unmarshal_int();
    EXPECT_EQ(s.GetCurPos(), 0);
}

// Holds one body that is too small for the read and the error text that read must raise.
struct ShortCase {
    const char* expected;
    std::size_t available;
    std::function<void(NetStream&)> read;
};

// The error names the primitive that ran short, not the call the user made: a bool reports
// unmarshal_byte, and a string with a single byte fails on its count and reports unmarshal_short.
TEST(NetStreamTest, ShortBodiesRaiseTheNamedErrorAndTakeNothing) {
    const std::vector<ShortCase> cases = {
        {"unmarshal_byte", 0, [](NetStream& s) { s.unmarshal_byte(); }},
        {"unmarshal_byte", 0, [](NetStream& s) { s.unmarshal_bool(); }},
        {"unmarshal_sbyte", 0, [](NetStream& s) { s.unmarshal_sbyte(); }},
        {"unmarshal_short", 1, [](NetStream& s) { s.unmarshal_short(); }},
        {"unmarshal_ushort", 1, [](NetStream& s) { s.unmarshal_ushort(); }},
        {"unmarshal_int", 3, [](NetStream& s) { s.unmarshal_int(); }},
        {"unmarshal_uint", 3, [](NetStream& s) { s.unmarshal_uint(); }},
        {"unmarshal_long", 7, [](NetStream& s) { s.unmarshal_long(); }},
        {"unmarshal_ulong", 7, [](NetStream& s) { s.unmarshal_ulong(); }},
        {"unmarshal_float", 3, [](NetStream& s) { s.unmarshal_float(); }},
        {"unmarshal_double", 7, [](NetStream& s) { s.unmarshal_double(); }},
        {"unmarshal_int", 2,
         [](NetStream& s) {
             std::int32_t v;
             s.Read(v, 4);
         }},
        {"unmarshal_short", 1,
         [](NetStream& s) {
             std::string v;
             s.ReadString(v);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        std::vector<std::uint8_t> wire(c.available, 0x11);
        NetStream s = Over(wire);
        try {
            c.read(s);
            ADD_FAILURE() << "no error raised";
        } catch (const UnmarshalException& e) {
            EXPECT_STREQ(e.what(), c.expected);
        }
        // The failed read leaves every byte unread, so the length check comes before any byte is
        // taken.
        EXPECT_EQ(s.readSize(), static_cast<std::int32_t>(c.available));
    }
}

// Unlike the scalar reads, these fail halfway. The two-byte count is already consumed when the
// contents turn out to be missing, so the position stays at 2. For strings the count is signed, so
// FF FF means -1 and is refused too.
TEST(NetStreamTest, StringAndByteBlockCountsBeyondBodyLeaveCountTaken) {
    const std::vector<std::vector<std::uint8_t>> wires = {
        {127, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'},  // string of 127 with 10 bytes
        {0xFF, 0xFF, 'a', 'b'},                                      // negative count
    };
    // Copied per round, because Over() needs a vector it may modify and the table is const.
    for (auto wire : wires) {
        NetStream s = Over(wire);
        std::string out;
        try {
            s.ReadString(out);
            ADD_FAILURE() << "no error raised";
        } catch (const UnmarshalException& e) {
            EXPECT_STREQ(e.what(), "unmarshal_bytes");
        }
        EXPECT_EQ(s.GetCurPos(), 2);
    }
    std::vector<std::uint8_t> block = {3, 0, 1, 2};
    NetStream b = Over(block);
    EXPECT_THROW(b.unmarshal_bytes(), UnmarshalException);
    EXPECT_EQ(b.GetCurPos(), 2);
}

TEST(NetStreamTest, ByteBlockUsesUnsignedCountAndCopies) {
    // The count bytes 01 80 form 0x8001 = 32769, which would be negative as a signed short. That
    // it is accepted shows the unsigned reading, in contrast to strings.
    std::vector<std::uint8_t> wire(2 + 0x8001, 0x5A);
    wire[0] = 0x01;
    wire[1] = 0x80;
    NetStream s = Over(wire);
    auto bytes = s.unmarshal_bytes();
    EXPECT_EQ(bytes.size(), 0x8001u);
    // Index 5 of the body is element 3 of the block, after the two count bytes. The result keeps
    // its old value, so it owns its bytes.
    wire[5] = 0;
    EXPECT_EQ(bytes[3], 0x5A);
    EXPECT_EQ(s.readSize(), 0);
}

TEST(NetStreamTest, InvalidUtf8DecodesToReplacement) {
    // Bad input never raises an error. A sequence that is merely cut off gives one U+FFFD, while
    // an impossible one gives one for each byte, so ED A0 80 gives three. The first expected text
    // is split in two because a \x escape would swallow the following b as a hex digit.
    const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
        {{'a', 0xFF, 'b'},
         "a\xEF\xBF\xBD"
         "b"},
        {{0xE4, 0xB8, 0xAD}, "\xE4\xB8\xAD"},
        {{0xE4, 0xB8}, "\xEF\xBF\xBD"},                                // cut sequence is one replacement
        {{0xC0, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD"},                    // overlong
        {{0xED, 0xA0, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {{0xF0, 0x9F, 0x98, 0x80}, "\xF0\x9F\x98\x80"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(NetStream::DecodeUtf8(in.data(), in.size()), want);
}

// The count is a signed 16-bit value, so 32767 bytes is the longest string. One more is refused
// before the count is written, which leaves the size at 0, and the accepted one takes 2 + 32767
// bytes.
TEST(NetStreamTest, OverlongStringIsRefused) {
    NetStream s;
    EXPECT_FALSE(s.Write(std::string(32768, 'x')));
    EXPECT_EQ(s.dataSize(), 0);
    EXPECT_TRUE(s.Write(std::string(32767, 'x')));
    EXPECT_EQ(s.dataSize(), 32769);
}

// Number arrays go out without a count, so the reader has to know the length. A request for more
// elements than the source has, or a null source with a count of 1, writes nothing. Strings in an
// array still carry their own counts.
TEST(NetStreamTest, ArrayWritesAndAbsentArrays) {
    NetStream s;
    const std::vector<std::int32_t> ints = {1, 2, 3};
    EXPECT_TRUE(s.Write(ints, 2));
    EXPECT_FALSE(s.Write(ints, 4));
    EXPECT_FALSE(s.Write(static_cast<const std::int32_t*>(nullptr), 1));
    EXPECT_TRUE(s.Write(std::vector<std::int64_t>{}, 0));
    const std::vector<std::string> strs = {"a", "bc"};
    EXPECT_TRUE(s.Write(std::span<const std::string>(strs), 2));
    EXPECT_FALSE(s.Write(std::span<const std::string>(strs), 3));
    EXPECT_EQ(Bytes(s), (std::vector<std::uint8_t>{1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 'a', 2, 0, 'b', 'c'}));
}

TEST(NetStreamTest, ArrayReadsReportWhetherBytesWereTaken) {
    std::vector<std::uint8_t> wire = {1, 0, 0, 0, 2, 0, 0, 0};
    {
        NetStream s = Over(wire);
        std::array<std::int32_t, 3> a{};
        EXPECT_FALSE(s.Read(a, 3));  // 12 asked, 8 unread
        EXPECT_EQ(s.readSize(), 8);
        // The refused read took nothing, so the same eight bytes are still there for a request
        // that fits.
        EXPECT_TRUE(s.Read(a, 2));
        EXPECT_EQ(a[1], 2);
    }
    {
        NetStream s = Over(wire);
        std::array<std::uint16_t, 2> u{};
        // A count of zero is false for this element type, so false does not always mean a short
        // body.
        EXPECT_FALSE(s.Read(u, 0));
        std::array<std::uint8_t, 10> bytes{};
        bytes.fill(7);
        EXPECT_TRUE(s.Read(bytes, 10));  // byte arrays report true even when nothing was taken
        EXPECT_EQ(bytes[0], 7);
        EXPECT_EQ(s.readSize(), 8);
        std::uint8_t buf[8];
        // ReadBuff does tell a short body apart, in contrast to the byte array read above it.
        EXPECT_FALSE(s.ReadBuff(buf, 9));
        EXPECT_TRUE(s.ReadBuff(buf, 8));
    }
    {
        NetStream s = Over(wire);
        std::array<std::int32_t, 1> small{};
        EXPECT_FALSE(s.Read(small, 2));  // more than the array holds takes nothing
        EXPECT_EQ(s.readSize(), 8);
    }
}

// Lists grow by the requested count even on failure. Three ints need 12 bytes and only 8 are
// there, so three zeros are appended, the result is false and the body stays unread. Elements
// already in the list are kept.
TEST(NetStreamTest, ListReadsAppendAndZeroFillOnShortBody) {
    std::vector<std::uint8_t> wire = {1, 0, 0, 0, 2, 0, 0, 0};
    NetStream s = Over(wire);
    std::vector<std::int32_t> list = {9};
    EXPECT_TRUE(s.Read(list, 0));
    EXPECT_FALSE(s.Read(list, 3));
    EXPECT_EQ(list, (std::vector<std::int32_t>{9, 0, 0, 0}));
    EXPECT_EQ(s.readSize(), 8);
    EXPECT_FALSE(s.Read(list, std::numeric_limits<std::int32_t>::max()));  // no giant zero tail
    EXPECT_EQ(list.size(), 4u);
    // The two real values can still be read after both failures, and they land behind the zeros.
    EXPECT_TRUE(s.Read(list, 2));
    EXPECT_EQ(list, (std::vector<std::int32_t>{9, 0, 0, 0, 1, 2}));
    std::vector<std::int8_t> sb;
    std::vector<std::uint8_t> neg = {0xFF};
    NetStream n = Over(neg);
    EXPECT_TRUE(n.Read(sb, 1));
    EXPECT_EQ(sb[0], -1);
}

TEST(NetStreamTest, StringListsAndArrays) {
    NetStream s;
    s.Write("x");
    s.Write("yz");
    s.Write("w");
    std::vector<std::string> list;
    EXPECT_TRUE(s.Read(list, 2));
    EXPECT_EQ(list, (std::vector<std::string>{"x", "yz"}));
    std::array<std::string, 1> arr;
    // The span holds one string, so asking for two is refused before any is taken, and the next
    // read still finds "w".
    EXPECT_FALSE(s.Read(std::span<std::string>(arr), 2));
    EXPECT_TRUE(s.Read(std::span<std::string>(arr), 1));
    EXPECT_EQ(arr[0], "w");
    // With nothing left, a string list throws on the missing count, whereas a list of numbers
    // fills with zeros and returns false.
    EXPECT_THROW(s.Read(list, 1), UnmarshalException);
}

// 4 + 12280 = 12284 bytes fit the shared buffer. Eight more make 12292, past 12288, so the stream
// moves to storage of its own with a capacity of 2 * (8 + 12288) = 24592. The bytes written before
// are carried over and also remain in the old buffer.
TEST(NetStreamTest, SendBufferOverflowMovesToOwnStorage) {
    std::vector<std::uint8_t> sendBuf(12288, 0);
    NetStream s;
    s.attach(sendBuf, 0, 0, 12288);
    std::vector<std::uint8_t> big(12280, 0x33);
    s.Write(1);
    EXPECT_TRUE(s.Write(std::span<const std::uint8_t>(big)));
    EXPECT_EQ(s.array(), sendBuf.data());
    EXPECT_EQ(s.BuffMaxSize(), 12288);
    EXPECT_TRUE(s.Write(std::uint64_t{5}));  // 12284 + 8 does not fit
    EXPECT_NE(s.array(), sendBuf.data());
    EXPECT_EQ(s.BuffMaxSize(), 2 * (8 + 12288));
    EXPECT_EQ(s.dataSize(), 12292);
    EXPECT_EQ(sendBuf[0], 1);
    EXPECT_EQ(sendBuf[12283], 0x33);
    EXPECT_EQ(s.array()[12284], 5);
}

}  // namespace
}  // namespace client::Net
