/*
 * The operators draw from the logic generator that the fixture seeds, and a second generator with
 * the same seed predicts each result. The two stay in step only while every evaluation consumes
 * exactly the expected number of draws, so an extra or missing draw shows up as a mismatch later
 * on.
 */
#include "variables/logic_random_operators.h"

#include <gtest/gtest.h>

#include "core/logic_manager.h"
#include "core/logic_random.h"
#include "engine/exception.h"
#include "engine/log.h"

namespace {

class LogicRandomOperators : public ::testing::Test {
protected:
    static constexpr std::int32_t kSeed = 20240611;
    void SetUp() override {
        engine::Debug::SetStderrSink(false);
        LogicManager::Init();
        LogicManager::InitLogic(kSeed);
    }
    void TearDown() override {
        LogicManager::TerminateLogic();
        // Logic is terminated first, while the manager still exists; its node is then destroyed at
        // once so the next test initialises a new one.
        if (LogicManager* m = LogicManager::instance()) engine::Object::DestroyImmediate(&m->node());
    }
    template <class T>
    static ValuePtr<T> K(T v) {
        return std::make_shared<typename Struct<T>::Const>(v);
    }
};

TEST_F(LogicRandomOperators, DrawTheGeneratorsSequenceOneValuePerEvaluation) {
    LogicRandomGenerator expected(kSeed);
    LogicRandomNextOperator next;
    LogicRandomRangeOperator range;
    range.oprandA = K<std::int32_t>(3);
    range.oprandB = K<std::int32_t>(5);
    LogicRandomRangeFloatOperator flat;
    flat.oprandA = K(2.0f);
    flat.oprandB = K(2.0f);
    LogicRandomNextFloatOperator unit;
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(next.GetValue(nullptr), expected.Next());
        const std::int32_t r = range.GetValue(nullptr);
        // The width is 5 - 3 = 2, so the remainder is 0 or 1 and the result 3 or 4; the upper
        // bound is excluded.
        EXPECT_EQ(r, 3 + expected.Next() % 2);
        EXPECT_TRUE(r == 3 || r == 4);
        EXPECT_EQ(flat.GetValue(nullptr), 2.0f);
        // Equal float bounds always give 2, but the operator still uses up one double. Discarding
        // the same draw here keeps the next comparison aligned.
        expected.NextDouble();
        EXPECT_EQ(unit.GetValue(nullptr), static_cast<float>(expected.NextDouble()));
    }
    // Equal int bounds still take their one draw.
    range.oprandB = K<std::int32_t>(3);
    EXPECT_EQ(range.GetValue(nullptr), 3);
    expected.Next();
    EXPECT_EQ(next.GetValue(nullptr), expected.Next());
}

TEST_F(LogicRandomOperators, TextForms) {
    LogicRandomRangeOperator range;
    range.oprandA = K<std::int32_t>(1);
    range.oprandB = K<std::int32_t>(9);
    EXPECT_EQ(range.ToString(), "LogicRandom.Range(1, 9)");
    EXPECT_EQ(LogicRandomNextFloatOperator().ToString(), "LogicRandom.NextFloat()");
    EXPECT_THROW(LogicRandomRangeFloatOperator().GetValue(nullptr), engine::NullReferenceException);
}

}  // namespace
