/*
 * Checks that a smoke bomb's values can be reached through accessors looked up by type and
 * variable name, and that the accessors of Building work on it too. Values are written through an
 * accessor, then compared with the C++ field and, for the smoke's own values, with what the
 * accessor reads back.
 */
#include "units/doctor_smoke_bomb.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/node.h"
#include "units/support/hero_scene.h"

namespace herotest {
namespace {

class DoctorSmokeBombTest : public HeroScene {
protected:
    Doctor_SmokeBomb* MakeSmoke() {
        return engine::Node::CreateIn(*scene, "Smoke")->AddComponent<Doctor_SmokeBomb>();
    }

    template <class T>
    static void Write(IVariableTable* table, const std::string& type, const std::string& name, T value) {
        // The accessor comes back untyped, and the cast succeeds only if its value type is T. On a
        // mismatch the assertion leaves this helper before anything is written.
        auto accessor = Accessor(type, name);
        auto* typed = dynamic_cast<Variable<T>*>(accessor.get());
        ASSERT_NE(typed, nullptr) << type << "." << name;
        typed->SetValue(table, value);
    }
};

TEST_F(DoctorSmokeBombTest, TheSmokeValuesAreExportedOntoTheirOwnFields) {
    Doctor_SmokeBomb* smoke = MakeSmoke();
    // The three values differ, so an accessor bound to a neighbour's field shows up as a wrong
    // number.
    const struct {
        const char* name;
        float Doctor_SmokeBomb::*field;
        float value;
    } cases[] = {{"Const_KeepTime", &Doctor_SmokeBomb::Const_KeepTime, 6.0f},
                 {"Const_SmokeRadius", &Doctor_SmokeBomb::Const_SmokeRadius, 3.0f},
                 {"Const_SmokeScale", &Doctor_SmokeBomb::Const_SmokeScale, 1.5f}};
    for (const auto& c : cases) {
        Write<float>(smoke, "Doctor_SmokeBomb", c.name, c.value);
        EXPECT_EQ(smoke->*c.field, c.value) << c.name;
        EXPECT_EQ(Read<float>(smoke, "Doctor_SmokeBomb", c.name), c.value) << c.name;
    }
    EXPECT_EQ(smoke->Const_KeepTime, 6.0f) << "each accessor writes its own field only";
}

TEST_F(DoctorSmokeBombTest, IsABuildingForTheBuildingVariablesAndTheFilters) {
    Doctor_SmokeBomb* smoke = MakeSmoke();
    EXPECT_EQ(smoke->unitType(), LogicUnitType::Building);
    EXPECT_EQ(Read<std::string>(smoke, "Building", "State_Normal"), "Normal");
    // The accessor is looked up under the base type's name but is handed the smoke itself.
    Write<engine::Vector3>(smoke, "Building", "targetPosition", {1.0f, 0.0f, 2.0f});
    EXPECT_EQ(smoke->targetPosition.z, 2.0f);
}

}  // namespace
}  // namespace herotest
