/*
 * Builds operators out of constant operands and checks what they evaluate to, how they print and
 * which operands they read. K turns a value into a constant source, Binary and List wire such
 * sources into an operator's operand fields, and the tests then call GetValue with a null argument
 * or ToString. Most tests are tables of cases checked in one loop. Where the order of evaluation
 * matters, counting sources take the place of the constants and append their tags to a shared
 * string, which then shows what was read and when.
 */
#include "variables/number_operators.h"
#include "engine/exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/sample_table.h"
#include "variables/bool_operators.h"
#include "variables/compare_operators.h"
#include "variables/value_assets.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// T is deduced from the argument, so the literal's type decides the kind of source: K(1.0f) makes
// a float constant. A caller that holds another type names T, as K<std::int32_t>(c.v) does.
template <class T>
ValuePtr<T> K(T v) {
    return std::make_shared<typename Struct<T>::Const>(v);
}

// Callers name T, so both arguments convert to it and a call such as (kNaN, 1) compiles; deduction
// would find float and int in conflict.
template <class Op, class T>
std::shared_ptr<Op> Binary(T a, T b) {
    auto op = std::make_shared<Op>();
    op->oprandA = K(a);
    op->oprandB = K(b);
    return op;
}

// Copying each item into a T turns the proxy elements of std::vector<bool> into real bools before
// K deduces its type.
template <class Op, class T>
std::shared_ptr<Op> List(std::vector<T> items) {
    auto op = std::make_shared<Op>();
    // Makes the list present but empty, so List({}) tests a list without items. That differs from
    // a freshly constructed operator, whose list is not set at all and on which the add list
    // throws.
    op->oprands.emplace();
    for (T v : items) op->oprands->push_back(K(v));
    return op;
}

// Division truncates toward zero and the remainder takes the sign of the dividend: -7 / 2 is -3,
// and -7 - (-3 * 2) is -1. Dividing by zero gives 0. Results that do not fit wrap modulo 2^32: max
// * max is 2^62 - 2^32 + 1, which leaves 1, and the list max, 1, 1 passes through min and ends at
// min + 1.
TEST(IntOperators, WrapDivideAndTruncate) {
    using I = std::int32_t;
    const I kMin = intarith::kMin, kMax = intarith::kMax;
    struct Case {
        const char* what;
        std::shared_ptr<BaseIntOperator> op;
        I want;
    } cases[] = {
        {"-7 / 2", Binary<OperatorIntDiv, I>(-7, 2), -3},
        {"-7 % 2", Binary<OperatorIntMod, I>(-7, 2), -1},
        {"7 % -2", Binary<OperatorIntMod, I>(7, -2), 1},
        {"x / 0", Binary<OperatorIntDiv, I>(7, 0), 0},
        {"x % 0", Binary<OperatorIntMod, I>(7, 0), 0},
        {"min / -1", Binary<OperatorIntDiv, I>(kMin, -1), kMin},
        {"min % -1", Binary<OperatorIntMod, I>(kMin, -1), 0},
        {"max + 1", Binary<OperatorIntAdd, I>(kMax, 1), kMin},
        {"min - 1", Binary<OperatorIntSub, I>(kMin, 1), kMax},
        {"max * max", Binary<OperatorIntMul, I>(kMax, kMax), 1},
        {"min(3, 3)", Binary<OperatorIntMin, I>(3, 3), 3},
        {"max(2, 5)", Binary<OperatorIntMax, I>(2, 5), 5},
        {"min list (3, 3, 1)", List<OperatorIntMinList, I>({3, 3, 1}), 1},
        {"max list (-5)", List<OperatorIntMaxList, I>({-5}), -5},
        {"max list ()", List<OperatorIntMaxList, I>({}), 0},
        {"add list wraps", List<OperatorIntAddList, I>({kMax, 1, 1}), kMin + 1},
        {"mul list ()", List<OperatorIntMulList, I>({}), 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.op->GetValue(nullptr), c.want) << c.what;
        // The float view is the nearest float of the int result.
        const ValueSource<float>& asFloat = *c.op;
        // Large values lose digits here: a want of 2147483647 is compared as 2147483648.0f, the
        // nearest float.
        EXPECT_EQ(asFloat.GetValue(nullptr), static_cast<float>(c.want)) << c.what;
    }
    // The magnitude of the smallest int is one more than the largest int, so abs and minus both
    // wrap back to kMin.
    auto abs = std::make_shared<OperatorIntAbs>();
    abs->oprand = K(kMin);
    EXPECT_EQ(abs->GetValue(nullptr), kMin);
    auto neg = std::make_shared<OperatorIntMinus>();
    neg->oprand = K(kMin);
    EXPECT_EQ(neg->GetValue(nullptr), kMin);
    // No list was set here, yet the minimum reads as 0 instead of throwing.
    EXPECT_EQ(OperatorIntMinList().GetValue(nullptr), 0);
}

TEST(FloatOperators, FunctionsListsAndEdgeValues) {
    // Takes the operator by shared pointer and returns the finished result, so the table below
    // holds plain floats and every operator has already run when the loop starts.
    auto unary = [](auto op, float v) {
        op->oprand = K(v);
        return op->GetValue(nullptr);
    };
    // Rounding sends ties to the even neighbour: 2.5 gives 2 and 3.5 gives 4. A NaN operand is
    // passed over in favour of the other one, whichever extreme is asked for. A list holding
    // nothing but NaN gives the lowest float for max and the highest for min, whereas an empty max
    // list gives 0.
    struct Case {
        const char* what;
        float got, want;
    } cases[] = {
        {"round 2.5", unary(std::make_shared<MathRoundOperator>(), 2.5f), 2.0f},
        {"round 3.5", unary(std::make_shared<MathRoundOperator>(), 3.5f), 4.0f},
        {"round -2.5", unary(std::make_shared<MathRoundOperator>(), -2.5f), -2.0f},
        {"round -3.5", unary(std::make_shared<MathRoundOperator>(), -3.5f), -4.0f},
        {"round 2.6", unary(std::make_shared<MathRoundOperator>(), 2.6f), 3.0f},
        {"round -2.4", unary(std::make_shared<MathRoundOperator>(), -2.4f), -2.0f},
        {"ceil -1.5", unary(std::make_shared<MathCeilOperator>(), -1.5f), -1.0f},
        {"floor -1.5", unary(std::make_shared<MathFloorOperator>(), -1.5f), -2.0f},
        {"sqrt 9", unary(std::make_shared<MathSqrtOperator>(), 9.0f), 3.0f},
        {"abs -2", unary(std::make_shared<OperatorFloatAbs>(), -2.0f), 2.0f},
        {"pow 2^10", Binary<MathPowOperator, float>(2.0f, 10.0f)->GetValue(nullptr), 1024.0f},
        {"max(NaN, 2)", Binary<OperatorFloatMax, float>(kNaN, 2.0f)->GetValue(nullptr), 2.0f},
        {"min(NaN, 2)", Binary<OperatorFloatMin, float>(kNaN, 2.0f)->GetValue(nullptr), 2.0f},
        {"max list ()", List<OperatorFloatMaxList, float>({})->GetValue(nullptr), 0.0f},
        {"max list (NaN, 2)", List<OperatorFloatMaxList, float>({kNaN, 2.0f})->GetValue(nullptr), 2.0f},
        {"max list (NaN)", List<OperatorFloatMaxList, float>({kNaN})->GetValue(nullptr), -3.4028235e38f},
        {"min list (NaN)", List<OperatorFloatMinList, float>({kNaN})->GetValue(nullptr), 3.4028235e38f},
        {"mul list (2, 3)", List<OperatorFloatMulList, float>({2.0f, 3.0f})->GetValue(nullptr), 6.0f},
        {"1 / 0", Binary<OperatorFloatDiv, float>(1.0f, 0.0f)->GetValue(nullptr),
         std::numeric_limits<float>::infinity()},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // NaN compares unequal to itself, so this result cannot go into the table, which compares with
    // ==.
    EXPECT_TRUE(std::isnan(unary(std::make_shared<MathSqrtOperator>(), -1.0f)));
    // -0.0f == 0.0f is true, so only the sign bit shows whether abs cleared the sign.
    EXPECT_FALSE(std::signbit(unary(std::make_shared<OperatorFloatAbs>(), -0.0f)));

    // The fraction is clamped to 0..1 before use: 1.5 gives the upper end 10, -1 gives the lower
    // end 0, and 0.25 gives 2.5.
    auto lerp = [](float a, float b, float t) {
        MathLerpOperator op;
        op.oprandA = K(a), op.oprandB = K(b), op.oprandT = K(t);
        return op.GetValue(nullptr);
    };
    // Here oprandT carries the value to locate between a and b, not a fraction.
    auto invLerp = [](float a, float b, float v) {
        MathInverseLerpOperator op;
        op.oprandA = K(a), op.oprandB = K(b), op.oprandT = K(v);
        return op.GetValue(nullptr);
    };
    EXPECT_EQ(lerp(0, 10, 1.5f), 10.0f);
    EXPECT_EQ(lerp(0, 10, -1), 0.0f);
    EXPECT_EQ(lerp(0, 10, 0.25f), 2.5f);
    // Equal ends would mean dividing 7 - 3 by 0; the result is 0 instead.
    EXPECT_EQ(invLerp(3, 3, 7), 0.0f);
    EXPECT_EQ(invLerp(0, 10, 5), 0.5f);
    // 20 lies at 2.0 along 0..10 and is clamped to 1.
    EXPECT_EQ(invLerp(0, 10, 20), 1.0f);
}

// Reading a float operator as an int drops the fraction toward zero, so -2.9 gives -2. 3e9 lies
// above 2147483647 and stops at that limit, and -3e9 stops at the lower one.
TEST(FloatOperators, IntViewTruncatesSaturatesAndMapsNaNToZero) {
    struct Case {
        float in;
        std::int32_t want;
    } cases[] = {{2.9f, 2}, {-2.9f, -2}, {kNaN, 0}, {3e9f, intarith::kMax}, {-3e9f, intarith::kMin}};
    for (const auto& c : cases) {
        OperatorFloatAdd add;
        add.oprandA = K(c.in);
        // Adding zero leaves the input as it is, so the sum only serves to carry it to the int
        // view.
        add.oprandB = K(0.0f);
        const ValueSource<std::int32_t>& asInt = add;
        EXPECT_EQ(asInt.GetValue(nullptr), c.want) << c.in;
    }
}

// The order of the two tests shows only when the bounds are crossed. With lo 5 and hi 3, the value
// 4 is below lo and gives 5, though it is also above hi; testing hi first would give 3. The value
// 9 passes lo and gives 3.
TEST(Clamp, LowerBoundIsTestedFirst) {
    struct Case {
        float v, lo, hi, want;
    } cases[] = {{0, 1, 3, 1}, {9, 1, 3, 3}, {2, 1, 3, 2}, {4, 5, 3, 5}, {1, 5, 3, 5}, {9, 5, 3, 3}};
    for (const auto& c : cases) {
        OperatorFloatClamp f;
        f.oprand = K(c.v), f.min = K(c.lo), f.max = K(c.hi);
        EXPECT_EQ(f.GetValue(nullptr), c.want);
        OperatorIntClamp i;
        // The case values are whole numbers, so converting them to int loses nothing and both
        // operators share one table.
        i.oprand = K<std::int32_t>(c.v), i.min = K<std::int32_t>(c.lo), i.max = K<std::int32_t>(c.hi);
        EXPECT_EQ(i.GetValue(nullptr), static_cast<std::int32_t>(c.want));
    }
}

// The two-operand And reads both sides even when the first is false, while the list forms stop at
// the first item that settles the result. The tag x marks items that must not be read.
TEST(Operands, EvaluateInOrderEachOnce) {
    std::string trace;
    auto src = [&](bool v, const char* tag) {
        return std::make_shared<CountingSource<bool>>(v, nullptr, &trace, tag);
    };
    OperatorBoolAnd both;
    both.oprandA = src(false, "a");
    both.oprandB = src(true, "b");
    EXPECT_FALSE(both.GetValue(nullptr));
    EXPECT_EQ(trace, "ab");

    // The sources of all three bool operators write to this one string, so it is emptied before
    // each new check.
    trace.clear();
    OperatorBoolAndList andList;
    andList.oprands = std::vector<ValuePtr<bool>>{src(false, "a"), src(true, "x")};
    EXPECT_FALSE(andList.GetValue(nullptr));
    EXPECT_EQ(trace, "a");

    trace.clear();
    OperatorBoolOrList orList;
    orList.oprands = std::vector<ValuePtr<bool>>{src(false, "a"), src(true, "b"), src(true, "x")};
    EXPECT_TRUE(orList.GetValue(nullptr));
    EXPECT_EQ(trace, "ab");

    std::string ftrace;
    auto fsrc = [&](float v, const char* tag) {
        return std::make_shared<CountingSource<float>>(v, nullptr, &ftrace, tag);
    };
    // The value 1 already fails against the lower bound 5, yet the upper bound is still read. The
    // order is value, lower, upper.
    OperatorFloatInLR range;
    range.oprand = fsrc(1, "v"), range.oprandMin = fsrc(5, "l"), range.oprandMax = fsrc(0, "h");
    EXPECT_FALSE(range.GetValue(nullptr));
    EXPECT_EQ(ftrace, "vlh");
}

// An unset operand, or an unset list in a sum or an And, raises a null reference. The extremes of
// an unset list and an operator without an asset fall back to 0 or false.
TEST(Operands, EmptyOperandsFailButExtremesAndAssetsDoNot) {
    EXPECT_THROW(OperatorFloatAdd().GetValue(nullptr), engine::NullReferenceException);
    EXPECT_THROW(OperatorBoolNot().GetValue(nullptr), engine::NullReferenceException);
    EXPECT_THROW(OperatorIntAddList().GetValue(nullptr), engine::NullReferenceException);
    EXPECT_THROW(OperatorBoolAndList().GetValue(nullptr), engine::NullReferenceException);
    EXPECT_EQ(OperatorFloatMaxList().GetValue(nullptr), 0.0f);
    EXPECT_FALSE(OperatorBoolAsset().GetValue(nullptr));
    OperatorIntAsset noValue;
    auto asset = std::make_unique<IntValueAsset>();
    // The operator only refers to the asset, which the unique_ptr owns. It reads through on each
    // call, so a value set later shows up without assigning the asset again.
    noValue.asset = asset.get();
    EXPECT_EQ(noValue.GetValue(nullptr), 0);
    asset->value = K<std::int32_t>(7);
    EXPECT_EQ(noValue.GetValue(nullptr), 7);
    asset.reset();  // an asset that no longer exists reads as the default
    EXPECT_EQ(noValue.GetValue(nullptr), 0);
}

// NaN makes every comparison here false except !=, as IEEE 754 demands.
TEST(Comparisons, ExactIEEEAndRanges) {
    struct Case {
        const char* what;
        std::shared_ptr<TypedOperator<bool>> op;
        bool want;
    } cases[] = {
        {"NaN == NaN", Binary<OperatorFloatEqual, float>(kNaN, kNaN), false},
        {"NaN != NaN", Binary<OperatorFloatNEqual, float>(kNaN, kNaN), true},
        {"NaN < 1", Binary<OperatorFloatLess, float>(kNaN, 1), false},
        {"1 >= 1", Binary<OperatorFloatGEqual, float>(1, 1), true},
        {"2 > 1", Binary<OperatorIntGreater, std::int32_t>(2, 1), true},
        {"1 <= 0", Binary<OperatorIntLEqual, std::int32_t>(1, 0), false},
        {"true == true", Binary<OperatorBoolEqual, bool>(true, true), true},
        {"true != false", Binary<OperatorBoolNEqual, bool>(true, false), true},
        {"false || true", Binary<OperatorBoolOr, bool>(false, true), true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.op->GetValue(nullptr), c.want) << c.what;

    // The operator comes in by value, so each call works on a fresh temporary.
    auto range = [](auto op, float v, float lo, float hi) {
        op.oprand = K(v), op.oprandMin = K(lo), op.oprandMax = K(hi);
        return op.GetValue(nullptr);
    };
    // L in the name closes the lower end and R the upper one. The value 1 on the lower bound 1 is
    // therefore inside for InL and outside for In and InR, while 2 on the upper bound 2 is inside
    // for InR and InLR.
    EXPECT_FALSE(range(OperatorFloatIn(), 1, 1, 2));
    EXPECT_TRUE(range(OperatorFloatInL(), 1, 1, 2));
    EXPECT_FALSE(range(OperatorFloatInR(), 1, 1, 2));
    EXPECT_TRUE(range(OperatorFloatInR(), 2, 1, 2));
    EXPECT_TRUE(range(OperatorFloatInLR(), 2, 1, 2));
    for (bool r : {range(OperatorFloatIn(), kNaN, 0, 1), range(OperatorFloatInL(), kNaN, 0, 1),
                   range(OperatorFloatInR(), kNaN, 0, 1), range(OperatorFloatInLR(), kNaN, 0, 1)})
        EXPECT_FALSE(r);
}

TEST(Comparisons, ObjectIdentity) {
    SampleTable a, b;
    auto obj = [](IVariableTable* t) {
        return std::make_shared<Class<variables::object>::Const>(variables::Box(t));
    };
    // Builds a new operator for each pair, and both operands are boxed separately, so a true
    // result cannot come from sharing one box.
    auto eq = [&](ValuePtr<variables::object> x, ValuePtr<variables::object> y) {
        OperatorObjectEqual op;
        op.oprandA = x, op.oprandB = y;
        return op.GetValue(nullptr);
    };
    EXPECT_TRUE(eq(obj(&a), obj(&a)));
    EXPECT_FALSE(eq(obj(&a), obj(&b)));
    EXPECT_TRUE(eq(obj(nullptr), obj(nullptr)));
    EXPECT_FALSE(eq(obj(&a), obj(nullptr)));
    // The same list, array or text read twice is the same object.
    const auto list = std::make_shared<std::vector<variables::object>>(1);
    const auto texts = std::make_shared<std::vector<std::string>>(1, "a");
    auto boxed = [](variables::object v) {
        return std::make_shared<Class<variables::object>::Const>(std::move(v));
    };
    EXPECT_TRUE(eq(boxed(list), boxed(list)));
    EXPECT_FALSE(eq(boxed(list), boxed(std::make_shared<std::vector<variables::object>>(1))));
    EXPECT_TRUE(eq(boxed(texts), boxed(texts)));
    // Two strings built apart still count as one object when their characters match. Lists go by
    // the shared vector instead: the equal but separate one above is a different object.
    EXPECT_TRUE(eq(boxed(std::string("Idle")), boxed(std::string("Idle"))));
    EXPECT_FALSE(eq(boxed(std::string("Idle")), boxed(std::string("Move"))));
    OperatorObjectNotEqual ne;
    ne.oprandA = boxed(list), ne.oprandB = boxed(list);
    EXPECT_FALSE(ne.GetValue(nullptr));
    OperatorObjectIsNull isNull;
    isNull.oprand = obj(nullptr);
    EXPECT_TRUE(isNull.GetValue(nullptr));
    OperatorObjectNotNull notNull;
    notNull.oprand = obj(&a);
    EXPECT_TRUE(notNull.GetValue(nullptr));
}

// Operators print their operands in place, with bools as True and whole floats without a decimal
// point. An empty list keeps its brackets, and the function name if it has one.
TEST(OperatorText, PatternsAndLists) {
    auto add = Binary<OperatorFloatAdd, float>(1, 2);
    auto notOp = std::make_shared<OperatorBoolNot>();
    notOp->oprand = K(true);
    OperatorFloatInL inL;
    inL.oprand = K(1.5f), inL.oprandMin = K(1.0f), inL.oprandMax = K(2.0f);
    struct Case {
        std::string got, want;
    } cases[] = {
        {add->ToString(), "(1 + 2)"},
        {notOp->ToString(), "!True"},
        {List<OperatorFloatAddList, float>({1, 2, 3})->ToString(), "(1 + 2 + 3)"},
        {List<OperatorBoolAndList, bool>({})->ToString(), "()"},
        {List<OperatorFloatMaxList, float>({})->ToString(), "Max()"},
        {List<OperatorIntMinList, std::int32_t>({4, 5})->ToString(), "Min(4, 5)"},
        {Binary<OperatorIntMod, std::int32_t>(7, 2)->ToString(), "(7 % 2)"},
        {inL.ToString(), "(1.5 in [1, 2) )"},
        {OperatorBoolAsset().ToString(), "Asset()"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    // The last character is the division slash U+2215, not the ASCII slash that stands after
    // Float.
    EXPECT_STREQ(OperatorFloatDiv::kMenu, "Float/\u2215");
    EXPECT_STREQ(OperatorIntInR::kMenu, "Int/( , ]");
}

}  // namespace
