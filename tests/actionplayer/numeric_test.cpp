/*
 * Checks Numeric, a value that remembers whether it was made from a float, an int or a bool and
 * can be read as each of them. Equality compares the kind as well as the value.
 */
#include "actionplayer/numeric.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ActionPlayer::Numeric;
using ActionPlayer::NumericType;

TEST(Numeric, ViewsOfEachKind) {
    struct Case {
        Numeric n;
        int wantInt;
        float wantFloat;
        bool wantBool;
        NumericType type;
    };
    // The int view truncates toward zero (-2.75 gives -2) and saturates, so 3e10 gives the largest
    // int.
    const Case cases[] = {
        {Numeric(2.75f), 2, 2.75f, true, NumericType::Float},
        {Numeric(-2.75f), -2, -2.75f, true, NumericType::Float},
        {Numeric(0.5f), 0, 0.5f, false, NumericType::Float},  // bool reads the int view
        {Numeric(3e10f), 2147483647, 3e10f, true, NumericType::Float},
        {Numeric(7), 7, 7.0f, true, NumericType::Int},
        {Numeric(true), 1, 1.0f, true, NumericType::Bool},
        {Numeric(false), 0, 0.0f, false, NumericType::Bool},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.n.intValue(), c.wantInt);
        EXPECT_EQ(c.n.value(), c.wantFloat);
        EXPECT_EQ(c.n.boolValue(), c.wantBool);
        EXPECT_EQ(c.n.type, c.type);
        EXPECT_EQ(c.n.asBool(), c.type == NumericType::Bool);
    }
    // NaN has no int value, so the view defines it as 0.
    EXPECT_EQ(Numeric(NAN).intValue(), 0);
}

TEST(Numeric, EqualityNeedsTheSameKind) {
    EXPECT_EQ(Numeric(1), Numeric(1));
    EXPECT_NE(Numeric(1), Numeric(1.0f));
    EXPECT_NE(Numeric(1), Numeric(true));
    EXPECT_NE(Numeric(1.25f), Numeric(1.5f));  // same int view, other float
    // Setting a value also changes the kind: the int 3 becomes a Bool and equals Numeric(true).
    Numeric n(3);
    n.set_boolValue(true);
    EXPECT_EQ(n, Numeric(true));
}

}  // namespace
