/*
 * Checks how authored fields are read from JSON and written back. Most tests parse a text, hand it
 * to ReadFields and compare the object's fields with what the text says. A bad value is thrown as
 * a DataError with file, path and message, unless the options carry a fault list; then it is
 * appended there and reading goes on. One table of bad inputs drives both modes, which holds them
 * to the same path and message. The round-trip tests go through dumped text rather than the JSON
 * value in memory, so number formatting is tested too.
 */
#include "engine/serializer.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/resources.h"
#include "engine/support/test_types.h"

namespace {

using enginetest::Probe;
using nlohmann::json;
using Strings = std::vector<std::string>;

// Warnings pile up over all Read calls of one test; the test framework builds a new fixture object
// for each test, so none carry over.
class SerializerTest : public enginetest::EngineTest {
protected:
    // Each call makes a new node, so a round-trip test can write from one probe and read into
    // another that still has its defaults.
    Probe& MakeProbe() { return *engine::Node::Create("p")->AddComponent<Probe>(); }
    // Sets no fault list, so a bad value throws out of this call. The empty path prefix makes
    // reported paths start at the field itself, as in "/count".
    void Read(Probe& p, const json& data) {
        engine::ReadOptions options;
        options.warnings = &warnings_;
        engine::ReadFields(p, data, "probe.json", "", options);
    }
    std::vector<std::string> warnings_;
};

TEST_F(SerializerTest, ReadsEveryKindOfField) {
    Probe& p = MakeProbe();
    Read(p, json::parse(R"({
        "count": 7, "speed": 2.5, "label": "x", "offset": [1, 2, 3], "turn": [0, 0, 0, 1],
        "tint": [1, 0.5, 0], "mode": "Slow", "list": [4, 5], "range": {"min": -1, "max": 9},
        "source": {"$type": "Test.Sum", "parts": [{"$type": "Test.Const", "value": 1}, null,
                                                   {"$type": "Test.Const", "value": 0.25}]},
        "curve": {"keys": [[0, 0, 0, 2], [1, 2, 2, 0]], "postWrap": "Loop"},
        "small": -300 })"));
    EXPECT_EQ(p.count, 7);
    EXPECT_EQ(p.speed, 2.5f);
    EXPECT_EQ(p.label, "x");
    EXPECT_TRUE(p.offset.Equals({1, 2, 3}));
    EXPECT_EQ(p.tint.a, 1.0f) << "alpha defaults to 1";
    EXPECT_EQ(p.mode, enginetest::Mode::Slow);
    EXPECT_EQ(p.list, (std::vector<int>{4, 5}));
    EXPECT_EQ(p.range.max, 9.0f);
    ASSERT_NE(p.source, nullptr);
    // The null part adds nothing: 1 + 0.25 = 1.25, which a float holds exactly.
    EXPECT_EQ(p.source->Get(), 1.25f);
    EXPECT_EQ(p.curve.length(), 2);
    EXPECT_EQ(p.curve.postWrapMode(), engine::WrapMode::Loop);
    EXPECT_EQ(p.small, -300);
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(SerializerTest, AComponentFieldNamingATemplateTakesTheRootsComponent) {
    engine::Resources::SetRoot(enginetest::DataDir());
    // The root is put back by a destructor because ASSERT_TRUE and FAIL return from the test
    // early; a plain call at the end would be skipped and leave the data root set for later tests.
    struct RootReset {
        ~RootReset() { engine::Resources::SetRoot({}); }
    } reset;
    Probe& p = MakeProbe();
    Read(p, json::parse(R"({"peer": {"$asset": "Prefabs/Spark"}})"));
    ASSERT_TRUE(p.peer);
    EXPECT_EQ(p.peer->label, "spark") << "the template root's probe";
    try {
        Read(p, json::parse(R"({"peer": {"$asset": "Prefabs/Hidden"}})"));
        FAIL() << "a template without a probe on its root was taken";
    } catch (const engine::DataError& e) {
        EXPECT_EQ(e.path(), "/peer");
        EXPECT_NE(e.message().find("expected a reference to a"), std::string::npos) << e.what();
    }
}

TEST_F(SerializerTest, MissingFieldsKeepDefaultsAndUnknownOnesWarn) {
    Probe& p = MakeProbe();
    Read(p, json::parse(R"({"cuont": 3, "range": {"mni": 1}})"));
    EXPECT_EQ(p.count, 0);
    EXPECT_EQ(p.speed, 1.0f);
    ASSERT_EQ(warnings_.size(), 2u);
    // An object's unknown keys are reported after its known fields have been read, so the one
    // nested in range comes before the outer one.
    EXPECT_EQ(warnings_[0], "probe.json: /range/mni: unknown field 'mni'");
    EXPECT_EQ(warnings_[1], "probe.json: /cuont: unknown field 'cuont'");
}

// One bad input and the error it must give. The path is compared whole, the message only as a
// substring, so a row may quote just the telling part.
struct BadCase {
    // Becomes part of the generated test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    const char* json;
    const char* path;
    const char* message;
};

// Each row must hold exactly one fault, because the collecting tests expect a list of size one.
// The range rows sit close to the limits where that matters: 40000 is above 32767 for the narrow
// field, and 3.4028236e38 is just past the point where a number still rounds to the largest float.
const BadCase kBad[] = {
    {"StringForInt", R"({"count": "3"})", "/count", "expected an integer, got a string"},
    {"FractionForInt", R"({"count": 1.5})", "/count", "expected an integer, got 1.5"},
    {"IntOutOfRange", R"({"count": 3000000000})", "/count", "out of range"},
    {"NarrowIntOutOfRange", R"({"small": 40000})", "/small",
     "integer 40000 is out of range (expected -32768..32767)"},
    // Unsigned JSON numbers are range-checked before any narrowing: this one once read as -5.
    {"UnsignedWrapsIntoInt", R"({"count": 18446744073709551611})", "/count",
     "integer 18446744073709551611 is out of range (expected -2147483648..2147483647)"},
    {"WholeDoubleBeyondInt", R"({"count": 1e19})", "/count", "integer 1e+19 is out of range"},
    {"UnsignedWrapsIntoList", R"({"list": [1, 18446744073709551615]})", "/list/1", "is out of range"},
    {"ShortVector", R"({"offset": [1, 2]})", "/offset", "expected [x, y, z]"},
    {"UnknownEnumMember", R"({"mode": "Medium"})", "/mode",
     "expected a member of enginetest::Mode (Off, Slow, Fast)"},
    {"EnumNumberNotInTable", R"({"mode": 3})", "/mode", "expected a member of"},
    {"UnregisteredType", R"({"source": {"$type": "Nope"}})", "/source", "type 'Nope' is not registered"},
    {"TypeOfWrongBase", R"({"source": {"$type": "Test.Unrelated"}})", "/source",
     "is not a enginetest::Source"},
    {"ComponentAsValue", R"({"source": {"$type": "Test.Probe"}})", "/source", "is a component; refer to it"},
    {"MissingType", R"({"source": {"value": 1}})", "/source", "expected an object with \"$type\""},
    {"NestedBadValue",
     R"({"source": {"$type": "Test.Sum", "parts": [{"$type": "Test.Const", "value": true}]}})",
     "/source/parts/0/value", "expected a number, got a boolean"},
    {"RefWithoutResolver", R"({"target": {"$ref": 1}})", "/target",
     "references to other objects are not allowed"},
    {"UnsafeAsset", R"({"target": {"$asset": "../x"}})", "/target", "refused resource path '../x'"},
    {"ListExpected", R"({"list": 4})", "/list", "expected a list, got a number"},
    {"CurveKeyShape", R"({"curve": {"keys": [[0, 1, 2]]}})", "/curve/keys/0", "expected a key"},
    {"CurveKeyTimeNaN", R"({"curve": {"keys": [["NaN", 1]]}})", "/curve/keys/0",
     "a key time must be a number"},
    {"FloatOutOfRange", R"({"speed": 1e39})", "/speed", "number 1e+39 is out of the float range"},
    {"VectorOutOfRange", R"({"offset": [0, -1e300, 0]})", "/offset", "out of the float range"},
    {"FloatJustOutOfRange", R"({"speed": 3.4028236e38})", "/speed", "out of the float range"},
    {"TextForFloat", R"({"speed": "fast"})", "/speed", "expected a number, got the string \"fast\""},
};

// The second base supplies GetParam, which lets the shared fixture stay free of parameters for the
// plain tests.
class SerializerErrors : public SerializerTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(SerializerErrors, NameFileJsonPathAndExpectedKind) {
    Probe& p = MakeProbe();
    try {
        Read(p, json::parse(GetParam().json));
        // FAIL records the failure and returns, so it does not end up in the handler below. An
        // exception of another type is not caught here and fails the test as well.
        FAIL() << "no error";
    } catch (const engine::DataError& e) {
        EXPECT_EQ(e.file(), "probe.json");
        EXPECT_EQ(e.path(), GetParam().path);
        EXPECT_NE(e.message().find(GetParam().message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SerializerErrors, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

// The collecting mode reports the same fault, at the same place, instead of throwing it.
class SerializerCollects : public SerializerTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(SerializerCollects, TheFaultLoadingWouldThrow) {
    Probe& p = MakeProbe();
    std::vector<engine::DataFault> faults;
    engine::ReadOptions options;
    options.faults = &faults;
    // The text is the one the throwing test uses, so only the option differs between the two runs.
    EXPECT_NO_THROW(engine::ReadFields(p, json::parse(GetParam().json), "probe.json", "", options));
    // The message is guarded because back() on an empty vector is undefined. With several faults
    // it shows the last one.
    ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? "" : faults.back().Line());
    EXPECT_TRUE(faults[0].isError());
    EXPECT_EQ(faults[0].file, "probe.json");
    EXPECT_EQ(faults[0].path, GetParam().path);
    EXPECT_NE(faults[0].message.find(GetParam().message), std::string::npos) << faults[0].Line();
}

INSTANTIATE_TEST_SUITE_P(Cases, SerializerCollects, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads with a fault list and a path prefix, as for a component inside a larger document.
class SerializerCollectingTest : public SerializerTest {
protected:
    std::vector<std::string> Collect(Probe& p, const char* text) {
        std::vector<engine::DataFault> faults;
        engine::ReadOptions options;
        options.faults = &faults;
        // The prefix is put before each field path, so "/count" is reported as
        // "/nodes/0/components/0/count".
        engine::ReadFields(p, json::parse(text), "probe.json", "/nodes/0/components/0", options);
        std::vector<std::string> lines;
        // Line() joins file, path, severity and message into one string, so one comparison of
        // lists checks all four and the order.
        for (const auto& f : faults) lines.push_back(f.Line());
        return lines;
    }
};

TEST_F(SerializerCollectingTest, EveryFaultIsReportedAndTheGoodFieldsAreRead) {
    Probe& p = MakeProbe();
    const auto lines = Collect(p, R"({
        "count": "three", "speed": 2.5, "label": 4, "offset": [1, 2, 3], "mode": "Medium",
        "list": [1, "two", 3], "range": {"min": true, "max": 9, "mxa": 1},
        "source": {"$type": "Test.Sum", "parts": [{"$type": "Test.Const", "value": 1}, {"value": 2}]},
        "curve": {"keys": [[0, 0], [1]]}, "small": 1, "tint": "red", "labl": "x" })");
    const std::string at = "probe.json:/nodes/0/components/0";
    // The order follows the probe's visit of its fields, not the text: tint stands near the end of
    // the JSON but is reported third. Unknown keys close the object they belong to, so mxa follows
    // range/min and labl comes last.
    EXPECT_EQ(
        lines,
        (Strings{
            at + "/count: error: expected an integer, got a string",
            at + "/label: error: expected a string, got a number",
            at + "/tint: error: expected [r, g, b, a], got a string",
            at + "/mode: error: expected a member of enginetest::Mode (Off, Slow, Fast), got \"Medium\"",
            at + "/list/1: error: expected an integer, got a string",
            at + "/range/min: error: expected a number, got a boolean",
            at + "/range/mxa: warning: unknown field 'mxa'",
            at + "/source/parts/1: error: expected an object with \"$type\"",
            at + "/curve/keys/1: error: expected a key [time, value] or [time, value, inTangent, outTangent]",
            at + "/labl: warning: unknown field 'labl'"}));
    // The faulty parts take no value; everything else is read.
    EXPECT_EQ(p.count, 0);
    EXPECT_EQ(p.label, "");
    EXPECT_EQ(p.mode, enginetest::Mode::Off);
    EXPECT_EQ(p.speed, 2.5f);
    EXPECT_TRUE(p.offset.Equals({1, 2, 3}));
    // The bad element keeps its slot with the value 0, so the elements after it do not shift.
    EXPECT_EQ(p.list, (std::vector<int>{1, 0, 3}));
    EXPECT_EQ(p.range.min, 0.0f);
    EXPECT_EQ(p.range.max, 9.0f);
    ASSERT_NE(p.source, nullptr);
    // Only the first part counts, giving 1; the bad second part has no source behind it.
    EXPECT_EQ(p.source->Get(), 1.0f) << "the part without $type is empty";
    EXPECT_EQ(p.curve.length(), 0) << "a curve with a bad key takes nothing";
    EXPECT_EQ(p.small, 1);
}

// Faults the visiting code raises itself (a polymorphic type of the wrong kind, an integer beyond a
// narrow field) end one reading pass; the next pass skips that value and goes on after it.
TEST_F(SerializerCollectingTest, FaultsOfTheVisitingCodeSkipOnlyTheirValue) {
    Probe& p = MakeProbe();
    const auto lines = Collect(p, R"({
        "source": {"$type": "Test.Sum", "parts": [{"$type": "Nope"}, {"$type": "Test.Const", "value": 2},
                                                   {"$type": "Test.Unrelated"}, {"$type": "Test.Probe"},
                                                   {"$type": "Test.Const", "value": 0.5}]},
        "small": 40000, "count": 7 })");
    const std::string at = "probe.json:/nodes/0/components/0";
    // Every fault appears once although the object is read repeatedly, and good values between the
    // bad ones cause no lines.
    EXPECT_EQ(lines,
              (Strings{at + "/source/parts/0: error: type 'Nope' is not registered",
                       at + "/source/parts/2: error: type 'Test.Unrelated' is not a enginetest::Source",
                       at + "/source/parts/3: error: type 'Test.Probe' is a component; refer to it with "
                            "$ref or $asset",
                       at + "/small: error: integer 40000 is out of range (expected -32768..32767)"}));
    ASSERT_NE(p.source, nullptr);
    // The two valid parts, at indexes 1 and 4, add up to 2 + 0.5.
    EXPECT_EQ(p.source->Get(), 2.5f);
    // The number that does not fit is dropped rather than narrowed, so the default stays.
    EXPECT_EQ(p.small, 0);
    EXPECT_EQ(p.count, 7);
}

// Each such fault costs a pass over the object; past a bound the rest is left unchecked, so that a
// hostile file cannot make validation quadratic without end.
TEST_F(SerializerCollectingTest, PassesAreBounded) {
    std::string parts;
    // A comma goes before every part but the first, since JSON allows none at the start or the end
    // of a list.
    for (int i = 0; i < 1500; ++i) parts += std::string(i == 0 ? "" : ",") + R"({"$type": "Nope"})";
    Probe& p = MakeProbe();
    // The joined string is a temporary that lives until the end of this statement, long enough for
    // Collect to parse it.
    const auto lines = Collect(p, (R"({"source": {"$type": "Test.Sum", "parts": [)" + parts + "]}}").c_str());
    // 1000 faults for parts 0 to 999 and one closing line; the other 500 parts are not reported.
    ASSERT_EQ(lines.size(), 1001u);
    EXPECT_EQ(lines[999],
              "probe.json:/nodes/0/components/0/source/parts/999: error: type 'Nope' is not registered");
    // The closing line carries the path of the object that was being read, not that of the part
    // where reading stopped.
    EXPECT_EQ(
        lines[1000],
        "probe.json:/nodes/0/components/0: error: too many faults: the rest of this object is not checked");
}

// With no object there are no fields to visit, so the single fault sits at the prefix itself.
TEST_F(SerializerCollectingTest, ADocumentThatIsNoObjectIsOneFault) {
    Probe& p = MakeProbe();
    EXPECT_EQ(Collect(p, "[1, 2]"),
              (Strings{"probe.json:/nodes/0/components/0: error: expected an object, got a list"}));
}

TEST_F(SerializerTest, WriteThenReadRoundTripsFloatsExactly) {
    Probe& a = MakeProbe();
    a.speed = 0.1f;
    a.offset = {1.0f / 3.0f, -2.5e-8f, 123456.789f};
    a.mode = enginetest::Mode::Fast;
    a.list = {1, -2};
    auto sum = std::make_shared<enginetest::SumSource>();
    auto c = std::make_shared<enginetest::ConstSource>();
    c->value = 0.7f;
    sum->parts = {c};
    a.source = sum;
    a.curve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    const json written = engine::WriteFields(a);
    // The shortest text that still gives the same float. Widened to double first, 0.1f would print
    // as 0.10000000149011612.
    EXPECT_EQ(written["speed"].dump(), "0.1");
    EXPECT_EQ(written["mode"], "Fast");
    EXPECT_EQ(written["source"]["$type"], "Test.Sum");
    Probe& b = MakeProbe();
    // Dumping and parsing again makes the values pass through real text, where digits could be
    // lost.
    Read(b, json::parse(written.dump()));
    // Compared exactly, not within a tolerance, since the shortest text must give back the same
    // float.
    EXPECT_EQ(b.speed, a.speed);
    EXPECT_TRUE(b.offset.Equals(a.offset));
    // The source is compared by its result, because reading builds new objects and the pointers
    // differ.
    EXPECT_EQ(b.source->Get(), 0.7f);
    EXPECT_EQ(b.curve, a.curve);
    EXPECT_EQ(b.list, a.list);
}

// JSON has no infinities or NaN; a clone goes through write and read, so they must survive it.
TEST_F(SerializerTest, NonFiniteFloatsRoundTrip) {
    Probe& a = MakeProbe();
    a.speed = INFINITY;
    a.offset = {-INFINITY, NAN, 0.0f};
    // A key is time, value, in tangent, out tangent, so here the infinities are tangents; the
    // times stay finite, as a key time may not be NaN.
    a.curve = engine::AnimationCurve({{0, 0, 0, INFINITY}, {1, 1, -INFINITY, 0}});
    const json written = engine::WriteFields(a);
    // Written as a string, because the JSON library dumps a non-finite number as null and the
    // value would be lost.
    EXPECT_EQ(written["speed"], "Infinity");
    EXPECT_EQ(written["offset"].dump(), R"(["-Infinity","NaN",0.0])");
    Probe& b = MakeProbe();
    Read(b, json::parse(written.dump()));
    EXPECT_EQ(b.speed, INFINITY);
    EXPECT_EQ(b.offset.x, -INFINITY);
    // NaN is unequal to itself, so it needs isnan, and the offset is checked by component instead
    // of as a whole.
    EXPECT_TRUE(std::isnan(b.offset.y));
    EXPECT_EQ(b.curve, a.curve);
}

// The largest floats (whose shortest text lies beyond them) and the one float whose shortest text,
// read as a double, rounds to its neighbour.
TEST_F(SerializerTest, EdgeFloatsRoundTripThroughText) {
    const float kMax = std::numeric_limits<float>::max();
    // Built from its bits, so no decimal text takes part in making the expected value.
    const float kTwice = std::bit_cast<float>(0x15ae43fdu);
    Probe& a = MakeProbe();
    a.speed = kTwice;
    a.offset = {kMax, -kMax, -kTwice};
    Probe& b = MakeProbe();
    Read(b, json::parse(engine::WriteFields(a).dump()));
    // Comparing bits tells this float from its direct neighbour and shows the pattern if the test
    // fails.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(b.speed), 0x15ae43fdu);
    EXPECT_EQ(b.offset.x, kMax);
    EXPECT_EQ(b.offset.y, -kMax);
    EXPECT_EQ(b.offset.z, -kTwice);
    Probe& c = MakeProbe();
    // This text is slightly above the largest float, about 3.40282347e38, but rounds to it and
    // must be accepted. The table of bad cases holds the other side of the limit, 3.4028236e38.
    Read(c, json::parse(R"({"speed": 3.4028235e+38})"));
    EXPECT_EQ(c.speed, kMax);
}

TEST_F(SerializerTest, ReadPolymorphicChecksTheBase) {
    auto s = engine::ReadPolymorphic<enginetest::Source>(
        json::parse(R"({"$type": "Test.Const", "value": 4})"), "f");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Get(), 4.0f);
    // This type is registered, as its own error message in the bad cases shows, so the failure
    // comes from the base check and not from the name lookup.
    EXPECT_THROW(
        engine::ReadPolymorphic<enginetest::Source>(json::parse(R"({"$type": "Test.Unrelated"})"), "f"),
        engine::DataError);
}

TEST_F(SerializerTest, ParseErrorNamesTheFile) {
    try {
        // The text ends inside the object. The parser's error must arrive as a DataError, which
        // carries the file name.
        engine::ParseJson("{\"a\": ", "broken.json");
        FAIL();
    } catch (const engine::DataError& e) {
        EXPECT_EQ(e.file(), "broken.json");
        EXPECT_NE(e.message().find("not valid JSON"), std::string::npos);
    }
}

TEST_F(SerializerTest, WarningsShowControlBytesOfKeysEscaped) {
    Probe& p = MakeProbe();
    // In the raw string these are JSON escapes, so the parsed keys hold a real zero byte and a
    // real newline.
    Read(p, json::parse(R"({"co\u0000unt": 1, "range": {"\nmin": 2}})"));
    ASSERT_EQ(warnings_.size(), 2u);
    EXPECT_EQ(warnings_[0], "probe.json: /range/\\nmin: unknown field '\\nmin'");
    // The text after the zero byte is still there, so the key was not cut off as a C string would
    // be.
    EXPECT_EQ(warnings_[1], "probe.json: /co\\x00unt: unknown field 'co\\x00unt'");
}

TEST(FloatTextTest, ShortestRoundTrip) {
    EXPECT_EQ(engine::FloatText(0.1f), "0.1");
    // A whole number gets no decimal point here, while the JSON dump of a float field writes 0.0.
    EXPECT_EQ(engine::FloatText(1.0f), "1");
    EXPECT_EQ(engine::FloatText(-2.5e-8f), "-2.5e-08");
}

}  // namespace

namespace nested {

// An enum declared inside a class, with its name table as a friend: argument-dependent lookup for
// a nested enum also searches the friends of its enclosing class.
struct Holder : engine::Authored {
    enum class Kind { A, B };
    friend FRAY_ENUM(Kind, {Kind::A, "A"}, {Kind::B, "B"});
    Kind kind = Kind::A;
    void VisitFields(engine::FieldVisitor& v) override { v.Field("kind", kind); }
};

// Fields at the edges of integer reading: an enum with a negative member, the full unsigned 64-bit
// range and a single byte.
struct Wide : engine::Authored {
    enum class Level { None = -1, Low = 1 };
    friend FRAY_ENUM(Level, {Level::None, "None"}, {Level::Low, "Low"});
    // Starts as Low, so that reading None is a visible change.
    Level level = Level::Low;
    std::uint64_t big = 0;
    std::uint8_t tiny = 0;
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("level", level);
        v.Field("big", big);
        v.Field("tiny", tiny);
    }
};

TEST(SerializerNumberTest, WideNumbersReadExactlyOrFailWithTheirRange) {
    struct Case {
        const char* json;
        const char* error;  // empty: reads
    };
    // A number written with an exponent is parsed as a double but still accepted for an integer
    // field if it is whole and in range: 1e19 is below 2^64, about 1.845e19, and 2e19 is above it.
    const Case cases[] = {
        {R"({"big": 18446744073709551615})", ""},
        {R"({"big": 1e19})", ""},
        {R"({"big": -1})", "integer -1 is out of range (expected 0..18446744073709551615)"},
        {R"({"big": 2e19})", "is out of range (expected 0..18446744073709551615)"},
        {R"({"tiny": 255})", ""},
        {R"({"tiny": 256})", "integer 256 is out of range (expected 0..255)"},
        {R"({"level": -1})", ""},
        // 2^64 - 1 once wrapped to -1, the number of None.
        {R"({"level": 18446744073709551615})", "expected a member of"},
    };
    for (const Case& c : cases) {
        // A fresh object for each case, so no value from an earlier row remains.
        Wide w;
        try {
            engine::ReadFields(w, nlohmann::json::parse(c.json), "f", "");
            // Reached when the read succeeded; it fails if the row expected an error.
            EXPECT_STREQ(c.error, "") << c.json << " was read";
        } catch (const engine::DataError& e) {
            // The opposite case: an error was thrown although the row expected none. The search
            // below cannot show that, since an empty text is found in any message.
            EXPECT_NE(std::string(c.error), "") << c.json << ": " << e.what();
            EXPECT_NE(e.message().find(c.error), std::string::npos) << e.what();
        }
    }
    // The loop only checks whether a read succeeds; this part checks the values it stores.
    Wide w;
    engine::ReadFields(w, nlohmann::json::parse(R"({"big": 18446744073709551615, "level": -1})"), "f", "");
    // A double cannot hold 2^64 - 1 and would round it to 2^64, so equality shows that the integer
    // was read without a detour through one.
    EXPECT_EQ(w.big, 18446744073709551615ull);
    EXPECT_EQ(w.level, Wide::Level::None);
}

TEST(SerializerEnumTest, EnumNestedInAClassUsesAFriendTable) {
    Holder h;
    engine::ReadFields(h, nlohmann::json::parse(R"({"kind": "B"})"), "f", "");
    EXPECT_EQ(h.kind, Holder::Kind::B);
    // Writing gives the member's name, not its number, so the output can be read back through the
    // same table.
    EXPECT_EQ(engine::WriteFields(h)["kind"], "B");
}

}  // namespace nested
