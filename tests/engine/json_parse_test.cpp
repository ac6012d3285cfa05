/*
 * Checks JSON reading where input is hostile or unusual: nesting limits, numbers out of range,
 * broken syntax and encoding, plus integer conversion and shortened excerpts. ParseFailure parses
 * a text that has to fail and returns the resulting DataError, and the parameterised suites
 * compare its path and message. The paths matter as much as the refusal, since they tell where in
 * the data the fault lies.
 */
#include "engine/json_parse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/exception.h"

namespace {

using nlohmann::json;

// Returns the error by value so that callers can inspect it after the handler ends. Text that
// parses records a test failure, cut to 80 characters because some inputs are 100000 bytes long,
// and yields an empty error that lets the caller's checks go on.
engine::DataError ParseFailure(const std::string& text) {
    try {
        engine::ParseJson(text, "data.json");
    } catch (const engine::DataError& e) {
        return e;
    }
    ADD_FAILURE() << "parsed without error: " << text.substr(0, 80);
    return engine::DataError("", "", "");
}

// Builds exactly `depth` levels: depth 2 gives "[[]]".
std::string NestedLists(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

std::string Repeat(const std::string& part, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += part;
    return out;
}

TEST(JsonParseTest, NestingUpToTheLimitParses) {
    EXPECT_TRUE(engine::ParseJson(NestedLists(engine::kMaxJsonDepth), "data.json").is_array());
    // The innermost "{}" is a level itself, so one opening fewer than the limit is repeated around
    // it.
    const std::string objects =
        Repeat(R"({"a": )", engine::kMaxJsonDepth - 1) + "{}" + std::string(engine::kMaxJsonDepth - 1, '}');
    EXPECT_TRUE(engine::ParseJson(objects, "data.json").is_object());
}

struct DeepCase {
    const char* name;
    std::string text;
    std::string path;
};

class JsonDepthTest : public ::testing::TestWithParam<DeepCase> {};

// The first level past the limit is refused where it opens, whatever follows it.
TEST_P(JsonDepthTest, DeeperDataIsALocatedError) {
    const engine::DataError e = ParseFailure(GetParam().text);
    EXPECT_EQ(e.file(), "data.json");
    EXPECT_EQ(e.path(), GetParam().path);
    EXPECT_EQ(e.message(), "lists and objects nest deeper than 256 levels");
}

// A path has one step fewer than the level it opens: level 257 sits below 256 "/0" steps. In the
// last case the outer object and list already use two levels, so the 255th nested list is the one
// refused, at "/list/2" plus 254 steps. The unclosed input shows that the limit is reported before
// the missing brackets are noticed.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonDepthTest,
    ::testing::Values(DeepCase{"OneListTooMany", NestedLists(257), Repeat("/0", 256)},
                      DeepCase{"ObjectsOfObjects", Repeat(R"({"k": )", 300), Repeat("/k", 256)},
                      DeepCase{"HundredThousandLevels", NestedLists(100000), Repeat("/0", 256)},
                      DeepCase{"UnclosedLevels", std::string(100000, '['), Repeat("/0", 256)},
                      DeepCase{"DeepInsideALaterElement", R"({"list": [1, 2, )" + NestedLists(300) + "]}",
                               "/list/2" + Repeat("/0", 254)}),
    [](const auto& info) { return std::string(info.param.name); });

// `message` is matched as a part of the error text, so wording such as a byte offset can vary.
struct BadTextCase {
    const char* name;
    std::string text;
    const char* path;
    const char* message;
};

class JsonBadTextTest : public ::testing::TestWithParam<BadTextCase> {};

TEST_P(JsonBadTextTest, IsADataErrorAtItsPlace) {
    const engine::DataError e = ParseFailure(GetParam().text);
    EXPECT_EQ(e.path(), GetParam().path);
    EXPECT_NE(e.message().find(GetParam().message), std::string::npos) << e.what();
}

// A syntax error inside a list is placed at the element being read: after 1 and 2 in "[1, 2 x]"
// that is index 2. Text after the root value, or no text at all, belongs to the root and has an
// empty path. The NUL case passes its length of 12, as the literal would otherwise be cut at the
// NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonBadTextTest,
    ::testing::Values(
        BadTextCase{"DoubleOverflow", R"({"speed": 1e999})", "/speed", "number 1e999 is out of range"},
        BadTextCase{"NegativeOverflow", "[0, -1e999]", "/1", "number -1e999 is out of range"},
        BadTextCase{"FourHundredDigits", R"({"a": [1, {"b": 1)" + std::string(400, '0') + "}]}", "/a/1/b",
                    "is out of range"},
        BadTextCase{"SyntaxInsideAList", R"({"a": [1, 2 x]})", "/a/2", "not valid JSON at byte"},
        BadTextCase{"TrailingText", R"({"a": 1} x)", "", "not valid JSON"},
        BadTextCase{"Empty", "", "", "not valid JSON"},
        BadTextCase{"RawNulInAString", std::string("{\"k\": \"a\0b\"}", 12), "/k", "not valid JSON"},
        BadTextCase{"InvalidUtf8", "[\"\xff\"]", "/0", "not valid JSON"},
        BadTextCase{"LoneSurrogate", R"(["\ud800"])", "/0", "not valid JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonParseTest, ParsesValuesOfEveryKind) {
    const json v = engine::ParseJson(R"({"b": true, "n": null, "i": -5, "u": 18446744073709551615, "f": 2.5,
                            "s": "x", "l": [1, [2]], "o": {"k": {}}})",
                                     "data.json");
    EXPECT_EQ(v["b"], true);
    EXPECT_TRUE(v["n"].is_null());
    EXPECT_EQ(v["i"].get<std::int64_t>(), -5);
    // The largest unsigned 64-bit value must survive exactly; going through a double would round
    // it.
    EXPECT_EQ(v["u"].get<std::uint64_t>(), 18446744073709551615ull);
    EXPECT_EQ(v["f"].get<double>(), 2.5);
    EXPECT_EQ(v["s"], "x");
    EXPECT_EQ(v["l"].dump(), "[1,[2]]");
    EXPECT_EQ(v["o"].dump(), R"({"k":{}})");
    EXPECT_EQ(engine::ParseJson("3", "data.json"), json(3));
}

TEST(JsonParseTest, MissingFileIsAnIOError) {
    EXPECT_THROW(engine::ReadJsonFile("/nonexistent/fray/data.json", "data.json"), engine::IOException);
}

TEST(JsonIntegerTest, NeverWraps) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // 18446744073709551611 is 2^64 - 5, which a plain cast to signed would turn into -5. "1.0" and
    // the quoted "1" are refused because of their JSON type, whatever their value.
    const Case cases[] = {
        {"-5", -5},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"18446744073709551611", std::nullopt},
        {"1.0", std::nullopt},
        {"\"1\"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::JsonInteger(json::parse(c.text)), c.value) << c.text;
}

TEST(JsonExcerptTest, LongValuesAreCutWithoutSplittingACharacter) {
    EXPECT_EQ(engine::JsonExcerpt(json::parse("[1, 2]")), "[1,2]");
    const std::string cut = engine::JsonExcerpt(json(std::string(200, 'a')));
    // The opening quote and 79 letters make up the 80 bytes kept; the dots come on top, and the
    // closing quote is cut off.
    EXPECT_EQ(cut, "\"" + std::string(79, 'a') + "...");
    // "\"" plus 39 two-byte characters is 79 bytes: the 40th would end past byte 80, so it goes.
    const std::string wide = engine::JsonExcerpt(json(Repeat("\xc3\xa9", 100)));
    EXPECT_EQ(wide, "\"" + Repeat("\xc3\xa9", 39) + "...");
}

}  // namespace
