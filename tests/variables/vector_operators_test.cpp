/*
 * Checks the vector operators by building small expression trees of constant sources and reading
 * the result with GetValue(nullptr). K wraps a plain value as a source, and Eval plugs two of them
 * into a binary operator, so most cases are a single expression. The tests cover arithmetic,
 * tolerant equality, component access, composition and the text forms.
 */
#include "variables/vector_operators.h"
#include "engine/exception.h"

#include <gtest/gtest.h>

#include "support/sample_table.h"

namespace {

using engine::Vector2;
using engine::Vector3;

template <class T>
ValuePtr<T> K(T v) {
    return std::make_shared<typename Struct<T>::Const>(v);
}

// A and B are deduced separately, so a vector can be paired with a float, as the Mul and Div cases
// do.
template <class Op, class A, class B>
auto Eval(A a, B b) {
    Op op;
    op.oprandA = K(a);
    op.oprandB = K(b);
    return op.GetValue(nullptr);
}

TEST(VectorOperators, ArithmeticPerComponent) {
    const Vector3 sum = Eval<OperatorVector3Add>(Vector3(1, 2, 3), Vector3(4, 5, 6));
    EXPECT_TRUE(sum.Equals(Vector3(5, 7, 9)));
    const Vector2 diff = Eval<OperatorVector2Sub>(Vector2(1, 2), Vector2(4, 6));
    EXPECT_TRUE(diff.Equals(Vector2(-3, -4)));
    const Vector3 scaled = Eval<OperatorVector3Mul>(Vector3(1, -2, 3), 2.0f);
    EXPECT_TRUE(scaled.Equals(Vector3(2, -4, 6)));
    const Vector2 divided = Eval<OperatorVector2Div>(Vector2(1, 3), 3.0f);
    EXPECT_EQ(divided.x, 1.0f / 3.0f);  // a true division, not a multiply by the reciprocal
    EXPECT_EQ(divided.y, 1.0f);
}

// The cases bracket the tolerance: an offset of 0.000005 (squared 2.5e-11) still counts as equal,
// while 0.00002 (squared 4e-10) does not. The negative offset shows that direction does not
// matter.
TEST(VectorOperators, EqualityUsesTheSquaredDistance) {
    struct Case {
        float dx;
        bool equal;
    } cases[] = {{0.0f, true}, {0.000005f, true}, {0.00002f, false}, {-0.00002f, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(Eval<OperatorVector3Equal>(Vector3(0, 0, 0), Vector3(c.dx, 0, 0)), c.equal) << c.dx;
        EXPECT_EQ(Eval<OperatorVector3NEqual>(Vector3(0, 0, 0), Vector3(c.dx, 0, 0)), !c.equal) << c.dx;
        EXPECT_EQ(Eval<OperatorVector2Equal>(Vector2(1, 1), Vector2(1, 1 + c.dx)), c.equal) << c.dx;
    }
}

TEST(VectorOperators, ComponentsAndComposition) {
    GetVector3ZOperator z;
    EXPECT_EQ(z.GetValue(nullptr), 0.0f);  // default: constant zero vector
    z.vector = K(Vector3(1, 2, 3));
    EXPECT_EQ(z.GetValue(nullptr), 3.0f);
    GetVector2YOperator y;
    y.vector = K(Vector2(4, 5));
    EXPECT_EQ(y.GetValue(nullptr), 5.0f);
    // An operand that was explicitly cleared must throw, unlike the untouched default above, which
    // yields zero.
    y.vector.reset();
    EXPECT_THROW(y.GetValue(nullptr), engine::NullReferenceException);

    // The sources share one trace, so the expected "xyz" fixes both the order of evaluation and
    // that a single GetValue reads each component once.
    std::string trace;
    ComposeVector3Operator compose;
    EXPECT_TRUE(compose.GetValue(nullptr).Equals(Vector3(0, 0, 0)));
    compose.x = std::make_shared<CountingSource<float>>(1.0f, nullptr, &trace, "x");
    compose.y = std::make_shared<CountingSource<float>>(2.0f, nullptr, &trace, "y");
    compose.z = std::make_shared<CountingSource<float>>(3.0f, nullptr, &trace, "z");
    EXPECT_TRUE(compose.GetValue(nullptr).Equals(Vector3(1, 2, 3)));
    EXPECT_EQ(trace, "xyz");
    EXPECT_EQ(compose.ToString(), "(x, y, z)");
    EXPECT_EQ(Eval<OperatorVector3Add>(Vector3(1, 2, 3), Vector3(4, 5, 6)), Vector3(5, 7, 9));
    OperatorVector2Add text;
    // 2.26 must print as 2.3, which pins the rounding to one decimal.
    text.oprandA = K(Vector2(1, 2.26f));
    text.oprandB = K(Vector2(-1, 0));
    EXPECT_EQ(text.ToString(), "((1.0, 2.3) + (-1.0, 0.0))");
    // The last character is U+2215, the division slash, not the ASCII slash that stands before it.
    EXPECT_STREQ(OperatorVector3Div::kMenu, "Vector3/\u2215");
}

}  // namespace
