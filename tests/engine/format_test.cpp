/*
 * Checks composite formatting against literal expected text: a table of single calls, then the
 * bounds on precision and alignment, long custom patterns and malformed input. The table's Format
 * calls run while the array is built, so one that throws ends that test before a row is compared.
 */
#include "engine/format.h"

#include <gtest/gtest.h>

#include "engine/exception.h"
#include "engine/vector3.h"

namespace {

using engine::Format;

struct Case {
    std::string actual;
    const char* expected;
};

TEST(FormatTest, CompositeItemsAndNumberFormats) {
    // Ties round away from zero: 2.5f under F0 gives 3 and 2.25f under 0.0 gives 2.3. 2.675 must
    // give 2.68 although the nearest double lies just below it, so rounding has to work on the
    // short decimal digits, not the exact binary value. A custom pattern drops the sign when the
    // result is zero, as with -0.04f.
    const Case cases[] = {
        {Format("{0}", 42), "42"},
        {Format("{0}: {1}", "tag", "text"), "tag: text"},
        {Format("{0}/{1}", 3, 10), "3/10"},
        {Format("{0}({1})", "Spark", 2), "Spark(2)"},
        {Format("{{{0}}}", 5), "{5}"},
        {Format("{0:00}", 7), "07"},
        {Format("{0:00}", 123), "123"},
        {Format("{0:00}", 5.5f), "06"},
        {Format("{2:00}", 0, 0, 9), "09"},
        {Format("{2:0.##}", 0, 0, 1.5f), "1.5"},
        {Format("{0:0.##}", 2.0f), "2"},
        {Format("{0:0.##}", 0.125f), "0.13"},
        {Format("{0:0.0}", 2.25f), "2.3"},
        {Format("{0:0.0}", -0.04f), "0.0"},
        {Format("{0:#.##}", 0.5), ".5"},
        {Format("{0:#,##0}", 1234567), "1,234,567"},
        {Format("{0:0,}", 12345), "12"},
        {Format("{0:0%}", 0.256f), "26%"},
        {Format("{0:0.00;(0.00)}", -1.5), "(1.50)"},
        {Format("{0:F2}", 3.14159f), "3.14"},
        {Format("{0:F2}", 2.675), "2.68"},
        {Format("{0:F0}", 2.5f), "3"},
        {Format("{0:F1}", -0.05f), "-0.1"},
        {Format("{0:F}", 1), "1.00"},
        {Format("{0:N1}", 1234.56), "1,234.6"},
        {Format("{0:D3}", -7), "-007"},
        {Format("{0:X}", 255), "FF"},
        {Format("{0:x8}", -1), "ffffffff"},
        {Format("{0:P1}", 0.1234), "12.3 %"},
        {Format("{0:E2}", 12345.0), "1.23E+004"},
        {Format("{0}", 0.1f), "0.1"},
        {Format("{0}", 1.0f / 3.0f), "0.3333333"},
        {Format("{0}", 1e10f), "1E+10"},
        {Format("{0}", 0.0001f), "0.0001"},
        {Format("{0}", 0.00001f), "1E-05"},
        {Format("{0}", -0.0f), "0"},
        {Format("{0}", 0.1), "0.1"},
        {Format("{0}", true), "True"},
        {Format("{0,5}|{1,-4}|", 12, "ab"), "   12|ab  |"},
        {Format("{0}", engine::Vector3(1, 2.25f, -3)), "(1.0, 2.3, -3.0)"},
        {Format("{0:R}", 0.1f), "0.1"},
        {Format("{0}\t{1}\n{2}", 1, 2, 3), "1\t2\n3"},
        {engine::ToString(12.5f, "0.0"), "12.5"},
        {engine::ToString(-3, "00"), "-03"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// Bounds keep the work and the text small: a precision above 99 or an alignment above 100000 is
// refused (a precision of 99999999999 once made the formatter throw a library exception).
TEST(FormatTest, PrecisionAndAlignmentBeyondTheirBoundsThrowFormatException) {
    const char* bad[] = {"{0:F100}",   "{0:F99999999999}", "{0:D100}",
                         "{0:X999}",   "{0:E1000}",        "{0:N123456789012}",
                         "{0,100001}", "{0,-99999999}",    "{0,99999999999999999999}"};
    for (const char* f : bad) EXPECT_THROW(Format(f, 7), engine::FormatException) << f;
    // 101 characters are "0." followed by 99 decimals.
    EXPECT_EQ(Format("{0:F99}", 0.5).size(), 101u);
    EXPECT_EQ(Format("{0:D99}", 7), std::string(98, '0') + "7");
    EXPECT_EQ(Format("{0,100000}", 7).size(), 100000u);
    // A negative alignment pads on the right, so the digit comes first.
    EXPECT_EQ(Format("{0,-100000}", 7).front(), '7');
}

TEST(FormatTest, LongCustomPatternsPadAndScaleInFull) {
    EXPECT_EQ(Format("{0:" + std::string(50000, '0') + "}", 42), std::string(49998, '0') + "42");
    // Each trailing comma divides by 1000, so a thousand of them scale 1e20 by ten to the 3000th,
    // far beyond a double's range.
    EXPECT_EQ(Format("{0:0" + std::string(1000, ',') + "}", 1e20), "0") << "scaled past every digit";
    // Grouping also covers padded zeros: 1234 fills seven places as 0001234 and is then split into
    // threes.
    EXPECT_EQ(Format("{0:#,0000000}", 1234), "0,001,234");
}

TEST(FormatTest, MalformedFormatsThrow) {
    // "{1}" belongs here because the loop passes a single argument, whose index is 0.
    const char* bad[] = {"{", "}", "{x}", "{1}", "{0,}", "text {0", "{}"};
    for (const char* f : bad) EXPECT_THROW(Format(f, 1), engine::FormatException) << f;
    // D takes integers, so a float argument is refused even though the format itself is well
    // formed.
    EXPECT_THROW(Format("{0:D2}", 1.5f), engine::FormatException);
}

}  // namespace
