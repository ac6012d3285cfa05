/*
 * Checks that value source classes are found in the type registry by their stored names, with the
 * menu path of each, and that creation by name respects the requested value type. A created
 * operator is then given operands and evaluated.
 */
#include "variables/value_source_types.h"

#include <gtest/gtest.h>

#include "variables/number_operators.h"

namespace {

TEST(ValueSourceTypes, KindsAndOperatorsCreateByNameWithTheirMenus) {
    RegisterVariableTypes();
    struct Case {
        const char* name;
        const char* menu;
    } cases[] = {
        {"Float.Const", "Const"},
        {"Int.Ref", "Ref"},
        {"Table.Extern", "Extern"},
        {"OperatorFloatDiv", "Float/\u2215"},
        {"OperatorIntInLR", "Int/[ , ]"},
        {"MathInverseLerpOperator", "Math/Inverse Lerp"},
        {"OperatorBoolAndList", "Bool/&&..."},
        {"ComposeVector3Operator", "Vector3/Compose"},
        {"StringFormatOperator", "String/Format"},
    };
    for (const auto& c : cases) {
        const engine::TypeInfo* info = engine::TypeRegistry::Find(c.name);
        // Has to stop the test, because the next line dereferences info.
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(info->menuPath, c.menu) << c.name;
    }
    // A number operator serves float and int fields; a source of another type is refused.
    EXPECT_NE(engine::TypeRegistry::CreateShared<ValueSource<float>>("OperatorIntAdd"), nullptr);
    EXPECT_NE(engine::TypeRegistry::CreateShared<ValueSource<std::int32_t>>("OperatorFloatAdd"), nullptr);
    std::string error;
    // A mismatch is reported by a null result and a filled error string, not by an exception.
    EXPECT_EQ(engine::TypeRegistry::CreateShared<ValueSource<bool>>("Float.Const", &error), nullptr);
    EXPECT_FALSE(error.empty());
    auto op = engine::TypeRegistry::CreateShared<ValueSource<float>>("OperatorFloatMul");
    // Creation returns the base type, so a cast is needed to reach the operands. The product is
    // 3.0 * 0.5 = 1.5.
    auto* mul = dynamic_cast<OperatorFloatMul*>(op.get());
    ASSERT_NE(mul, nullptr);
    mul->oprandA = std::make_shared<Struct<float>::Const>(3.0f);
    mul->oprandB = std::make_shared<Struct<float>::Const>(0.5f);
    EXPECT_EQ(op->GetValue(nullptr), 1.5f);
}

}  // namespace
