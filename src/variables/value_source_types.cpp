#include "variables/value_source_types.h"

#include "engine/quaternion.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "variables/bool_operators.h"
#include "variables/compare_operators.h"
#include "variables/engine_object_setter.h"
#include "variables/game_state_operators.h"
#include "variables/logic_random_operators.h"
#include "variables/logic_unit_team.h"
#include "variables/new_var_table_test.h"
#include "variables/number_operators.h"
#include "variables/presentation_random.h"
#include "variables/value_assets.h"
#include "variables/var_table_benchmark.h"
#include "variables/vector_operators.h"

namespace {

using valuesourcetypes::RegisterKinds;
using valuesourcetypes::RegisterOperator;

#define FRAY_OPERATOR(Class) RegisterOperator<Class>(#Class)

void RegisterAll() {
    RegisterKinds<Struct<bool>>("Bool");
    RegisterKinds<Struct<std::int32_t>>("Int");
    RegisterKinds<Struct<float>>("Float");
    RegisterKinds<Struct<engine::Vector2>>("Vector2");
    RegisterKinds<Struct<engine::Vector3>>("Vector3");
    RegisterKinds<Struct<engine::Quaternion>>("Quaternion");
    RegisterKinds<Class<object>>("Object");
    RegisterKinds<Class<IVariableTable*>>("Table");
    RegisterKinds<Class<engine::Object*>>("EngineObject");
    RegisterKinds<Class<std::string>>("String");
    RegisterKinds<Class<List<object>>>("ObjectList");
    RegisterKinds<Struct<engine::Color>>("Color");
    // Lists and arrays are one C++ type: one name serves both.
    RegisterKinds<Class<List<bool>>>("BoolList");
    RegisterKinds<Class<List<std::int32_t>>>("IntList");
    RegisterKinds<Class<List<float>>>("FloatList");
    RegisterKinds<Class<List<engine::Vector2>>>("Vector2List");
    RegisterKinds<Class<List<engine::Vector3>>>("Vector3List");
    RegisterKinds<Class<List<std::string>>>("StringList");
    RegisterKinds<Struct<LogicUnitTeam>>("LogicUnitTeam");
    RegisterKinds<Class<engine::AnimationCurve>>("AnimationCurve");

    FRAY_OPERATOR(OperatorBoolAnd);
    FRAY_OPERATOR(OperatorBoolOr);
    FRAY_OPERATOR(OperatorBoolEqual);
    FRAY_OPERATOR(OperatorBoolNEqual);
    FRAY_OPERATOR(OperatorBoolNot);
    FRAY_OPERATOR(OperatorBoolAndList);
    FRAY_OPERATOR(OperatorBoolOrList);
    FRAY_OPERATOR(OperatorBoolAsset);

    FRAY_OPERATOR(OperatorFloatAdd);
    FRAY_OPERATOR(OperatorFloatSub);
    FRAY_OPERATOR(OperatorFloatMul);
    FRAY_OPERATOR(OperatorFloatDiv);
    FRAY_OPERATOR(OperatorFloatMin);
    FRAY_OPERATOR(OperatorFloatMax);
    FRAY_OPERATOR(OperatorFloatAbs);
    FRAY_OPERATOR(OperatorFloatMinus);
    FRAY_OPERATOR(OperatorFloatClamp);
    FRAY_OPERATOR(OperatorFloatAddList);
    FRAY_OPERATOR(OperatorFloatMulList);
    FRAY_OPERATOR(OperatorFloatMaxList);
    FRAY_OPERATOR(OperatorFloatMinList);
    FRAY_OPERATOR(OperatorFloatAsset);
    FRAY_OPERATOR(MathCeilOperator);
    FRAY_OPERATOR(MathFloorOperator);
    FRAY_OPERATOR(MathRoundOperator);
    FRAY_OPERATOR(MathSqrtOperator);
    FRAY_OPERATOR(MathPowOperator);
    FRAY_OPERATOR(MathLerpOperator);
    FRAY_OPERATOR(MathInverseLerpOperator);

    FRAY_OPERATOR(OperatorIntAdd);
    FRAY_OPERATOR(OperatorIntSub);
    FRAY_OPERATOR(OperatorIntMul);
    FRAY_OPERATOR(OperatorIntDiv);
    FRAY_OPERATOR(OperatorIntMod);
    FRAY_OPERATOR(OperatorIntMin);
    FRAY_OPERATOR(OperatorIntMax);
    FRAY_OPERATOR(OperatorIntAbs);
    FRAY_OPERATOR(OperatorIntMinus);
    FRAY_OPERATOR(OperatorIntClamp);
    FRAY_OPERATOR(OperatorIntAddList);
    FRAY_OPERATOR(OperatorIntMulList);
    FRAY_OPERATOR(OperatorIntMaxList);
    FRAY_OPERATOR(OperatorIntMinList);
    FRAY_OPERATOR(OperatorIntAsset);

    FRAY_OPERATOR(OperatorFloatEqual);
    FRAY_OPERATOR(OperatorFloatNEqual);
    FRAY_OPERATOR(OperatorFloatGreater);
    FRAY_OPERATOR(OperatorFloatGEqual);
    FRAY_OPERATOR(OperatorFloatLess);
    FRAY_OPERATOR(OperatorFloatLEqual);
    FRAY_OPERATOR(OperatorFloatIn);
    FRAY_OPERATOR(OperatorFloatInL);
    FRAY_OPERATOR(OperatorFloatInR);
    FRAY_OPERATOR(OperatorFloatInLR);
    FRAY_OPERATOR(OperatorIntEqual);
    FRAY_OPERATOR(OperatorIntNEqual);
    FRAY_OPERATOR(OperatorIntGreater);
    FRAY_OPERATOR(OperatorIntGEqual);
    FRAY_OPERATOR(OperatorIntLess);
    FRAY_OPERATOR(OperatorIntLEqual);
    FRAY_OPERATOR(OperatorIntIn);
    FRAY_OPERATOR(OperatorIntInL);
    FRAY_OPERATOR(OperatorIntInR);
    FRAY_OPERATOR(OperatorIntInLR);
    FRAY_OPERATOR(OperatorObjectEqual);
    FRAY_OPERATOR(OperatorObjectNotEqual);
    FRAY_OPERATOR(OperatorObjectIsNull);
    FRAY_OPERATOR(OperatorObjectNotNull);

    FRAY_OPERATOR(OperatorVector2Add);
    FRAY_OPERATOR(OperatorVector2Sub);
    FRAY_OPERATOR(OperatorVector2Mul);
    FRAY_OPERATOR(OperatorVector2Div);
    FRAY_OPERATOR(OperatorVector2Equal);
    FRAY_OPERATOR(OperatorVector2NEqual);
    FRAY_OPERATOR(OperatorVector3Add);
    FRAY_OPERATOR(OperatorVector3Sub);
    FRAY_OPERATOR(OperatorVector3Mul);
    FRAY_OPERATOR(OperatorVector3Div);
    FRAY_OPERATOR(OperatorVector3Equal);
    FRAY_OPERATOR(OperatorVector3NEqual);
    FRAY_OPERATOR(GetVector2XOperator);
    FRAY_OPERATOR(GetVector2YOperator);
    FRAY_OPERATOR(GetVector3XOperator);
    FRAY_OPERATOR(GetVector3YOperator);
    FRAY_OPERATOR(GetVector3ZOperator);
    FRAY_OPERATOR(ComposeVector2Operator);
    FRAY_OPERATOR(ComposeVector3Operator);

    engine::TypeRegistry::Register<EngineObjectSetter>("EngineObjectSetter", "Variable/Engine Object Setter");
    engine::TypeRegistry::Register<NewVarTableTest>("NewVarTableTest", "Test/New Var Table Test");
    engine::TypeRegistry::Register<VarTableBenchmark>("VarTableBenchmark", "Test/Var Table Benchmark");
    engine::TypeRegistry::Register<BoolValueAsset>("BoolValueAsset", BoolValueAsset::kMenu);
    engine::TypeRegistry::Register<FloatValueAsset>("FloatValueAsset", FloatValueAsset::kMenu);
    engine::TypeRegistry::Register<IntValueAsset>("IntValueAsset", IntValueAsset::kMenu);

    FRAY_OPERATOR(ConvertFloat);
    FRAY_OPERATOR(ConvertInt);
    FRAY_OPERATOR(ListCount);
    FRAY_OPERATOR(ArrayCount);
    FRAY_OPERATOR(StringFormatOperator);
    FRAY_OPERATOR(EvaluateCurve);
    FRAY_OPERATOR(LogicRandomNextOperator);
    FRAY_OPERATOR(LogicRandomNextFloatOperator);
    FRAY_OPERATOR(LogicRandomRangeOperator);
    FRAY_OPERATOR(LogicRandomRangeFloatOperator);
    FRAY_OPERATOR(RandomNextOperator);
    FRAY_OPERATOR(RandomNextFloatOperator);
    FRAY_OPERATOR(RandomRangeOperator);
    FRAY_OPERATOR(RandomRangeFloatOperator);
}

#undef FRAY_OPERATOR

struct Registrar {
    Registrar() { RegisterVariableTypes(); }
} registrar;

}  // namespace

void RegisterVariableTypes() {
    static const bool done = (RegisterAll(), true);
    (void)done;
}
