// Every record and message of the catalogue through its encoder and decoder: the round trip, the
// encoded length, longer bodies and every truncation of the body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/net_stream.h"
#include "net/protocol/protocol_catalog.h"
#include "net/protocol/protocol_test_support.h"

namespace client::Net {
namespace {

using testgen::CodecCase;
using testgen::Prim;

// A seed selects the sample values. Encoding, tracing and comparing must get the same seed,
// because the decoder's result is checked against the sample of that seed.
constexpr std::uint32_t kSeeds[] = {1, 2, 3};

// Copies only the bytes up to the write position, since the stream's array may be larger than what
// was written.
std::vector<std::uint8_t> EncodeSample(const CodecCase& c, std::uint32_t seed) {
    NetStream out;
    EXPECT_EQ(c.encodeSample(seed, out), 0) << c.name;
    return std::vector<std::uint8_t>(out.array(), out.array() + out.WritePos());
}

// Adds up the widths of the primitive reads, which gives the body length independently of the
// encoder.
std::int64_t TraceLength(const std::vector<Prim>& prims) {
    std::int64_t total = 0;
    for (const Prim& p : prims) total += p.width;
    return total;
}

/// What decoding the first `cut` bytes must give: the error text of the first read that runs past the
/// end, or nullptr when that read is a list or fixed array (the decoder then returns -1).
const char* ExpectedFailure(const std::vector<Prim>& prims, std::int64_t cut) {
    // Walks the reads until one would end past the cut. With widths 4, 2 and 4 and a cut of 5, the
    // first read ends at 4, the second would end at 6, so the second read's text is the expected
    // error.
    std::int64_t offset = 0;
    for (const Prim& p : prims) {
        if (offset + p.width > cut) return p.read;
        offset += p.width;
    }
    // Reached only when the cut is not below the summed widths, so callers must pass cuts smaller
    // than the body.
    ADD_FAILURE() << "a cut inside the body must fail somewhere";
    return nullptr;
}

// After a throw only `threw` and `error` carry information; `result` and `equal` still hold their
// initial values unless the decoder set them first.
struct DecodeOutcome {
    int result = 0;
    bool threw = false;
    std::string error;
    bool equal = false;
};

// Takes the bytes by value because the stream attaches to a writable span. `size` is the limit of
// the body and may be smaller than the buffer, which is how a truncated body is made. Only
// UnmarshalException is turned into an outcome; another exception type fails the test.
DecodeOutcome Decode(const CodecCase& c, std::vector<std::uint8_t> bytes, std::int32_t size,
                     std::uint32_t seed) {
    DecodeOutcome o;
    NetStream in;
    in.attach(std::span<std::uint8_t>(bytes.data(), bytes.size()), size);
    try {
        o.result = c.decodeAndCompare(in, seed, o.equal);
    } catch (const UnmarshalException& e) {
        o.threw = true;
        o.error = e.what();
    }
    return o;
}

class CodecCaseTest : public ::testing::TestWithParam<CodecCase> {};

TEST_P(CodecCaseTest, RoundTripRestoresEveryField) {
    const CodecCase& c = GetParam();
    for (std::uint32_t seed : kSeeds) {
        const auto bytes = EncodeSample(c, seed);
        std::vector<Prim> prims;
        c.traceSample(seed, prims);
        // The truncation test computes its cuts from the trace, so the trace has to describe
        // exactly the bytes that the encoder wrote.
        EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), TraceLength(prims)) << "seed " << seed;
        const DecodeOutcome o = Decode(c, bytes, static_cast<std::int32_t>(bytes.size()), seed);
        ASSERT_FALSE(o.threw) << o.error;
        EXPECT_EQ(o.result, 0) << "a body consumed exactly leaves the read position at 0";
        EXPECT_TRUE(o.equal) << "seed " << seed;
    }
}

TEST_P(CodecCaseTest, LongerBodyDecodesAndReportsFirstUnreadByte) {
    const CodecCase& c = GetParam();
    auto bytes = EncodeSample(c, 1);
    // Taken before the two extra bytes are added, because the decoder must report this offset as
    // the first one it did not read.
    const auto bodySize = static_cast<int>(bytes.size());
    bytes.push_back(0x5A);
    bytes.push_back(0xA5);
    const DecodeOutcome o = Decode(c, bytes, static_cast<std::int32_t>(bytes.size()), 1);
    ASSERT_FALSE(o.threw) << o.error;
    EXPECT_EQ(o.result, bodySize);
    EXPECT_TRUE(o.equal);
}

TEST_P(CodecCaseTest, EveryTruncationFailsAtTheReadThatRunsPastTheEnd) {
    const CodecCase& c = GetParam();
    for (std::uint32_t seed : kSeeds) {
        const auto bytes = EncodeSample(c, seed);
        std::vector<Prim> prims;
        c.traceSample(seed, prims);
        // Cuts run from 0 to one byte short of the full body. A message without fields has no cut
        // to try, so the loop does nothing for it.
        for (std::int32_t cut = 0; cut < static_cast<std::int32_t>(bytes.size()); ++cut) {
            const char* expected = ExpectedFailure(prims, cut);
            const DecodeOutcome o = Decode(c, bytes, cut, seed);
            // Two kinds of failure are told apart here: lists and fixed arrays are refused by
            // returning -1, while single values raise an error named after the read.
            if (expected == nullptr) {
                EXPECT_FALSE(o.threw) << "cut " << cut << " raised " << o.error;
                EXPECT_EQ(o.result, -1) << "cut " << cut;
            } else {
                EXPECT_TRUE(o.threw) << "cut " << cut << " returned " << o.result;
                EXPECT_EQ(o.error, expected) << "cut " << cut;
            }
        }
    }
}

TEST_P(CodecCaseTest, FreshMessageCarriesItsCommandId) {
    const CodecCase& c = GetParam();
    EXPECT_EQ(c.freshCmd(), c.cmdId);
    const ProtocolType* type = FindMessageType(c.cmdId);
    // Records have no command id and use 0, so the lookup must find nothing for them. For a
    // message it must lead back to the same name.
    if (c.cmdId == 0) {
        EXPECT_EQ(type, nullptr);
    } else {
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->name, c.name);
    }
}

TEST_P(CodecCaseTest, EmptyBodyOfAFreshObjectRoundTrips) {
    // A default-constructed object (counts 0, empty texts) must encode and decode as well.
    const CodecCase& c = GetParam();
    const ProtocolType* type = nullptr;
    // The search goes by name because records share the id 0 and cannot be found through
    // FindMessageType.
    for (const ProtocolType& t : ProtocolTypes()) {
        if (std::string(t.name) == c.name) type = &t;
    }
    ASSERT_NE(type, nullptr);
    // The one extra byte keeps the buffer non-empty when minBodySize is 0. It lies beyond the size
    // given to attach, so it is not part of the body.
    std::vector<std::uint8_t> zeros(static_cast<std::size_t>(type->minBodySize) + 1, 0);
    NetStream in;
    in.attach(std::span<std::uint8_t>(zeros.data(), zeros.size()), type->minBodySize);
    EXPECT_EQ(type->decodeFresh(in, 0), 0) << "an all-zero body of the minimal length decodes exactly";
}

INSTANTIATE_TEST_SUITE_P(AllTypes, CodecCaseTest, ::testing::ValuesIn(testgen::AllCases()),
                         [](const ::testing::TestParamInfo<CodecCase>& info) {
                             // GoogleTest needs a unique name for each parameter, which rests on
                             // the catalogue having no duplicate names.
                             return std::string(info.param.name);
                         });

TEST(ProtocolCatalog, HoldsEveryRecordAndMessageOnce) {
    const auto types = ProtocolTypes();
    std::size_t messages = 0;
    for (std::size_t i = 0; i < types.size(); ++i) {
        // Starting at i + 1 compares each pair once. Ids are compared only for messages, since two
        // records legitimately share the id 0.
        for (std::size_t j = i + 1; j < types.size(); ++j) {
            EXPECT_STRNE(types[i].name, types[j].name);
            if (types[i].cmdId != 0) {
                EXPECT_NE(types[i].cmdId, types[j].cmdId) << types[i].name;
            }
        }
        if (types[i].cmdId != 0) ++messages;
    }
    // The sums are 115 messages and 63 records, so adding a type to the catalogue means raising
    // the matching term here or in the next check.
    EXPECT_EQ(messages, 4u + 42u + 26u + 1u + 29u + 13u);
    EXPECT_EQ(types.size() - messages, 16u + 10u + 37u);
}

}  // namespace
}  // namespace client::Net
