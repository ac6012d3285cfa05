// Violet's projectile classes: their authored values, defaults, exported accessors and simulated
// state.
#include "units/violet_units.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/serializer.h"
#include "match/unit_state_visitor.h"
#include "units/support/hero_scene.h"

namespace herotest {
namespace {

class VioletUnitsTest : public HeroScene {
protected:
    // Adds the component first and reads the JSON into it second, so a key absent from the text
    // leaves its field at the default. Passing "{}" therefore yields the plain defaults that
    // several tests compare with authored values.
    template <class T>
    T* MakeUnit(const std::string& name, const std::string& json) {
        engine::Node* node = MakeNode(name);
        auto* unit = node->AddComponent<T>();
        engine::ReadFields(*unit, nlohmann::json::parse(json), name + ".json", "");
        return unit;
    }
    // Lets the unit visit its own state into a fresh dump, then searches the dump by field name;
    // the first match wins. BeginUnit comes before the visit so that the recorded fields belong to
    // this unit.
    static std::string StateValue(LogicUnit& unit, const std::string& name) {
        StateDump out;
        StateVisitor visitor(&out);
        visitor.BeginUnit(unit.id, unit.name());
        unit.VisitSimulatedState(visitor);
        for (const StateField& f : out)
            if (f.field == name) return f.value;
        // A marker instead of an empty string, so a field that was never visited cannot be
        // mistaken for one whose value is empty.
        return "(missing)";
    }
};

TEST_F(VioletUnitsTest, AttackBulletReadsItsReactionByNameAndKeepsTheSimpleBulletsValues) {
    auto* plain = MakeUnit<Violet_AttackBullet>("Plain", "{}");
    EXPECT_EQ(plain->injuryType, InjuryType::NonReaction);
    EXPECT_EQ(plain->penetrateThinWallDamageScale, 1.0f);
    EXPECT_TRUE(plain->Active);

    // The reaction is authored as the enumerator's name in a string, while the numbers may be
    // written as integers even for float fields: 24 is read into Speed as 24.0f.
    auto* bullet = MakeUnit<Violet_AttackBullet>(
        "Shot", R"({"injuryType": "JuggleDown", "Speed": 24, "penetrateActorCount": 1, "Life": 0.5})");
    EXPECT_EQ(bullet->injuryType, InjuryType::JuggleDown);
    EXPECT_EQ(bullet->Speed, 24.0f);
    EXPECT_EQ(bullet->penetrateActorCount, 1);
    EXPECT_EQ(bullet->Life, 0.5f);
}

TEST_F(VioletUnitsTest, MineReadsEveryAuthoredValueAndStartsUntriggered) {
    auto* plain = MakeUnit<Violet_Mine>("Plain", "{}");
    EXPECT_FALSE(plain->Triggered);
    EXPECT_EQ(plain->HitRadius, 0.0f);
    EXPECT_EQ(plain->AddStun, 0.0f);
    EXPECT_EQ(plain->TriggerCollider.get(), nullptr);

    // Every value differs from its default, Triggered included, so a key that the reader skipped
    // would show up as a mismatch below.
    auto* mine = MakeUnit<Violet_Mine>("Mine", R"({
        "TriggerDelay": 0.2, "TriggerRadius": 1.5, "Triggered": true, "HitRadius": 2,
        "FlyDuration": 0.5, "Duration": 30, "DebuffMoveSpeed": 0.75, "AddStun": 1.2, "Life": 60})");
    // Each field is paired with its name so that a failure in the loop says which one differed.
    const struct {
        const char* name;
        float value;
        float expected;
    } values[] = {
        {"TriggerDelay", mine->TriggerDelay, 0.2f}, {"TriggerRadius", mine->TriggerRadius, 1.5f},
        {"HitRadius", mine->HitRadius, 2.0f},       {"FlyDuration", mine->FlyDuration, 0.5f},
        {"Duration", mine->Duration, 30.0f},        {"DebuffMoveSpeed", mine->DebuffMoveSpeed, 0.75f},
        {"AddStun", mine->AddStun, 1.2f},           {"Life", mine->Life, 60.0f}};
    for (const auto& v : values) EXPECT_EQ(v.value, v.expected) << v.name;
    EXPECT_TRUE(mine->Triggered);
}

TEST_F(VioletUnitsTest, AccessorsReadAndWriteByName) {
    auto* bullet = MakeUnit<Violet_AttackBullet>("Shot", R"({"injuryType": "StandBack", "Speed": 18})");
    EXPECT_EQ(Read<InjuryType>(bullet, "Violet_AttackBullet", "injuryType"), InjuryType::StandBack);
    // Speed is looked up under the class that declares it, not under the object's own class; the
    // accessor still has to accept a derived bullet.
    EXPECT_EQ(Read<float>(bullet, "SimpleBullet", "Speed"), 18.0f) << "inherited accessors reach it";
    // The lookup returns a general accessor, and the cast succeeds only when its value type is
    // exactly InjuryType. The assertion after it stops the test before a null pointer is used.
    auto injury =
        std::dynamic_pointer_cast<Variable<InjuryType>>(Accessor("Violet_AttackBullet", "injuryType"));
    ASSERT_NE(injury, nullptr);
    injury->SetValue(bullet, InjuryType::Stand);
    EXPECT_EQ(bullet->injuryType, InjuryType::Stand);

    auto* mine = MakeUnit<Violet_Mine>("Mine", R"({"HitRadius": 2, "AddStun": 1})");
    EXPECT_EQ(Read<float>(mine, "Violet_Mine", "HitRadius"), 2.0f);
    EXPECT_EQ(Read<float>(mine, "Violet_Mine", "AddStun"), 1.0f);
    auto triggered = std::dynamic_pointer_cast<Variable<bool>>(Accessor("Violet_Mine", "Triggered"));
    ASSERT_NE(triggered, nullptr);
    triggered->SetValue(mine, true);
    EXPECT_TRUE(mine->Triggered);

    // The trigger sensor is a handle: a destroyed collider reads as none.
    auto* sensor = mine->node().AddComponent<GPCollider>();
    mine->TriggerCollider = sensor;
    EXPECT_EQ(Read<GPCollider*>(mine, "Violet_Mine", "TriggerCollider"), sensor);
    engine::Object::DestroyImmediate(sensor);
    // Nothing reset the mine's field in between: the same accessor read turns to null through the
    // destruction of the collider alone.
    EXPECT_EQ(Read<GPCollider*>(mine, "Violet_Mine", "TriggerCollider"), nullptr);
}

TEST_F(VioletUnitsTest, ReactionAndMineValuesJoinTheSimulatedState) {
    auto* bullet = MakeUnit<Violet_AttackBullet>("Shot", R"({"injuryType": "JuggleDown"})");
    EXPECT_EQ(StateValue(*bullet, "injuryType"), "10100") << "as its number";
    EXPECT_NE(StateValue(*bullet, "Speed"), "(missing)") << "the simple bullet's state comes first";

    auto* mine = MakeUnit<Violet_Mine>("Mine", R"({"HitRadius": 2})");
    // The text is compared before and after the change rather than with a fixed word, so the test
    // does not depend on how a bool is written. A field that was not visited would give
    // "(missing)" both times and fail.
    const std::string before = StateValue(*mine, "Triggered");
    mine->Triggered = true;
    EXPECT_NE(StateValue(*mine, "Triggered"), before);
    EXPECT_NE(StateValue(*mine, "HitRadius"), "(missing)");
    EXPECT_EQ(StateValue(*mine, "Visual"), "(missing)") << "the model is presentation";
}

}  // namespace
}  // namespace herotest
