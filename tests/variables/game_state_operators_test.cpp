/*
 * Operators are evaluated here on their own, with constant sources as operands and a null context,
 * and both their values and their text forms are compared. A missing operand makes the conversion
 * and curve operators throw, whereas the count operators read a missing container as zero.
 * Formatting is checked through the operator and also directly through the composite formatter.
 * Random draws are tested for range rather than exact value, over many repetitions.
 */
#include "variables/game_state_operators.h"
#include "engine/exception.h"
#include "variables/presentation_random.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Conversions, TruncateSaturateAndNearest) {
    struct Case {
        float in;
        // The fraction is dropped towards zero, so -2.7 gives -2 and not -3. 3e9 lies above the
        // 32-bit range and stops at its maximum, and NaN becomes 0; a plain C++ cast would be
        // undefined for both.
        std::int32_t want;
    } cases[] = {{-2.7f, -2}, {3e9f, 2147483647}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        ConvertInt op;
        op.value = std::make_shared<Struct<float>::Const>(c.in);
        EXPECT_EQ(op.GetValue(nullptr), c.want) << c.in;
    }
    ConvertFloat f;
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, so the value rounds to
    // 16777216. The text form prints the operand before conversion and keeps its last digit.
    f.value = std::make_shared<Struct<std::int32_t>::Const>(16777217);
    EXPECT_EQ(f.GetValue(nullptr), 16777216.0f);
    EXPECT_EQ(f.ToString(), "(float)16777217");
    EXPECT_THROW(ConvertInt().GetValue(nullptr), engine::NullReferenceException);
}

TEST(Counts, ZeroWithoutAContainer) {
    EXPECT_EQ(ListCount().GetValue(nullptr), 0);
    EXPECT_EQ(ArrayCount().GetValue(nullptr), 0);
    ListCount count;
    count.list = std::make_shared<Class<variables::List<variables::object>>::Const>(
        std::make_shared<std::vector<variables::object>>(3));
    EXPECT_EQ(count.GetValue(nullptr), 3);
}

TEST(StringFormat, PlaceholdersOnlyWithArguments) {
    StringFormatOperator op;
    op.format = "{0} and {1} {{x}}";
    // Without arguments the format comes back verbatim, doubled braces included; only with
    // arguments do "{{" and "}}" collapse to single braces.
    EXPECT_EQ(op.GetValue(nullptr), "{0} and {1} {{x}}");
    op.args = std::vector<ValuePtr<variables::object>>{
        std::make_shared<Class<variables::object>::Const>(variables::object(std::int32_t{1})),
        std::make_shared<Class<variables::object>::Const>(variables::object(std::int32_t{2}))};
    EXPECT_EQ(op.GetValue(nullptr), "1 and 2 {x}");
}

TEST(StringFormat, CompositeRules) {
    struct Case {
        const char* format;
        variables::object arg;
        const char* want;
    } cases[] = {
        {"[{0,5}]", variables::object(std::int32_t{42}), "[   42]"},
        {"[{0,-5}]", variables::object(std::int32_t{42}), "[42   ]"},
        {"{0:00}", variables::object(std::int32_t{7}), "07"},
        {"{0:0.##}", variables::object(2.5f), "2.5"},
        {"{0:0.##}", variables::object(2.0f), "2"},
        {"{0:F2}", variables::object(1.005f), "1.00"},
        {"{0:D3}", variables::object(std::int32_t{-5}), "-005"},
        {"{0:N0}", variables::object(std::int32_t{1234567}), "1,234,567"},
        {"{0}", variables::object(std::string("hi")), "hi"},
        {"{0}", variables::object(1.5f), "1.5"},
        {"{0}", variables::object(true), "True"},
    };
    // The float nearest to 1.005 is slightly below it, so two decimals give 1.00. D3 pads the
    // digits without counting the sign, turning -5 into -005.
    for (const auto& c : cases)
        EXPECT_EQ(expressions::CompositeFormat(c.format, {c.arg}), c.want) << c.format;
    // With one argument only index 0 exists, so "{1}" fails although it is well formed; the others
    // break the placeholder syntax.
    for (const char* bad : {"{1}", "{", "}", "{x}", "{0", "{0,}"})
        EXPECT_THROW(expressions::CompositeFormat(bad, {variables::object(std::int32_t{1})}),
                     engine::FormatException)
            << bad;
    StringFormatOperator missing;
    missing.args =
        std::vector<ValuePtr<variables::object>>{std::make_shared<Class<variables::object>::Const>()};
    missing.format.reset();
    EXPECT_THROW(missing.GetValue(nullptr), engine::FormatException);
}

}  // namespace

namespace {

TEST(EvaluateCurveOperator, ReadsTheCurveAtT) {
    EvaluateCurve op;
    EXPECT_EQ(op.GetValue(nullptr), 0.0f);  // default: linear 0 -> 1 at t 0
    op.t = std::make_shared<Struct<float>::Const>(0.75f);
    EXPECT_FLOAT_EQ(op.GetValue(nullptr), 0.75f);
    op.curve =
        std::make_shared<Class<engine::AnimationCurve>::Const>(engine::AnimationCurve::Linear(0, 0, 1, 10));
    // The same operator is also an int source. The new line runs from 0 to 10, so t = 0.75 gives
    // 7.5, which the int view truncates to 7.
    const ValueSource<std::int32_t>& asInt = op;
    EXPECT_EQ(asInt.GetValue(nullptr), 7);
    EXPECT_EQ(op.ToString(), "Curve(0.75)");
    op.curve.reset();
    EXPECT_THROW(op.GetValue(nullptr), engine::NullReferenceException);
    // The default curve constant is flat at 1.
    Class<engine::AnimationCurve>::Const flat;
    EXPECT_EQ(flat.GetValue(nullptr).Evaluate(0.0f), 1.0f);
    EXPECT_EQ(flat.GetValue(nullptr).Evaluate(1.0f), 1.0f);
}

TEST(PresentationRandom, DrawsStayInTheirRanges) {
    for (int i = 0; i < 2000; ++i) {
        const std::int32_t n = engine::Random::Range(3, 5);
        EXPECT_TRUE(n == 3 || n == 4) << n;
        // The first bound is included and the second excluded even when they are reversed: (5, 3)
        // yields 5 or 4, never 3. The float overload below may return either end.
        const std::int32_t reversed = engine::Random::Range(5, 3);
        EXPECT_TRUE(reversed == 4 || reversed == 5) << reversed;
        const float f = engine::Random::Range(2.0f, 3.0f);
        EXPECT_TRUE(f >= 2.0f && f <= 3.0f) << f;
        const std::int32_t wide = engine::Random::Range(intarith::kMin, intarith::kMax);
        EXPECT_LT(wide, intarith::kMax);
    }
    EXPECT_EQ(engine::Random::Range(7, 7), 7);
    RandomNextOperator next;
    EXPECT_GE(next.GetValue(nullptr), 0);
    EXPECT_EQ(next.ToString(), "Random.Next()");
}

}  // namespace
