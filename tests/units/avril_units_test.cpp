// Avril's projectile classes: their authored values read from data over the defaults, their
// accessors by exported name, and the values that join the simulated state.
#include "units/avril_units.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/serializer.h"
#include "match/unit_state_visitor.h"
#include "units/support/hero_scene.h"

namespace herotest {
namespace {

// Builds units from JSON text and looks up single values in their simulated state, so the tests
// can follow a field from its authored value to its accessor and on to the state dump.
class AvrilUnitsTest : public HeroScene {
protected:
    // The unit is constructed first and the text read over it, so a key that is absent leaves the
    // default in place.
    template <class T>
    static std::unique_ptr<T> FromJson(const std::string& text) {
        auto unit = std::make_unique<T>();
        engine::ReadFields(*unit, nlohmann::json::parse(text), "unit.json", "");
        return unit;
    }
    // Takes a fresh dump on each call, so it shows the unit as it is now. The first field of that
    // name wins, and "(missing)" stands for a name that was not visited at all.
    static std::string StateField(LogicUnit& unit, const std::string& name) {
        StateDump dump;
        StateVisitor visitor(&dump);
        visitor.BeginUnit(unit.id, "unit");
        unit.VisitSimulatedState(visitor);
        for (const auto& f : dump)
            if (f.field == name) return f.value;
        return "(missing)";
    }
};

TEST_F(AvrilUnitsTest, AttackBulletDefaultsAndAuthoredValues) {
    Avril_AttackBullet plain;
    EXPECT_EQ(plain.freezeFrameChance, 0.0f);
    EXPECT_FALSE(plain.SpecialEffect);
    EXPECT_EQ(plain.Life, 1.0f) << "the bullet base's defaults stay";

    // One flat object fills both the class's own fields and those it inherits, such as Speed.
    auto bullet = FromJson<Avril_AttackBullet>(
        R"({"freezeFrameChance": 0.25, "SpecialEffect": true, "Speed": 20, "penetrateThinWallCount": 1})");
    EXPECT_EQ(bullet->freezeFrameChance, 0.25f);
    EXPECT_TRUE(bullet->SpecialEffect);
    EXPECT_EQ(bullet->Speed, 20.0f);
    EXPECT_EQ(bullet->penetrateThinWallCount(), 1);
}

TEST_F(AvrilUnitsTest, AttackBulletAccessorsReadAndWriteByName) {
    auto bullet = FromJson<Avril_AttackBullet>(R"({"freezeFrameChance": 0.5})");
    EXPECT_EQ(Read<float>(bullet.get(), "Avril_AttackBullet", "freezeFrameChance"), 0.5f);
    // The cast yields null if the accessor is missing or is not a float variable, and the check
    // below stops the test before it is used.
    auto chance =
        std::dynamic_pointer_cast<Variable<float>>(Accessor("Avril_AttackBullet", "freezeFrameChance"));
    ASSERT_NE(chance, nullptr);
    // Writes through to the bullet itself, as the direct read of the field proves.
    chance->SetValue(bullet.get(), 0.75f);
    EXPECT_EQ(bullet->freezeFrameChance, 0.75f);
    bullet->SpecialEffect = true;
    EXPECT_TRUE(Read<bool>(bullet.get(), "Avril_AttackBullet", "SpecialEffect"));
    // Inherited tables reach the same object.
    bullet->Speed = 12.0f;
    EXPECT_EQ(Read<float>(bullet.get(), "SimpleBullet", "Speed"), 12.0f);
}

TEST_F(AvrilUnitsTest, StunGrenadeDefaultsAndAuthoredValues) {
    // The scales start at a neutral 1, so a grenade without authored scales keeps its base sizes
    // and speeds; the stun time starts at 0.
    Avril_StunGrenade plain;
    EXPECT_EQ(plain.StunRadiusScale, 1.0f);
    EXPECT_EQ(plain.FlashRadiusScale, 1.0f);
    EXPECT_EQ(plain.StunTime, 0.0f);
    EXPECT_EQ(plain.SlowdownSpeedScale, 1.0f);
    EXPECT_EQ(plain.SlowdownDuration, 3.0f);
    EXPECT_EQ(plain.Const_StunBreakBalance, 0);
    EXPECT_EQ(plain.Const_FlyingDirection, (engine::Vector3{0.0f, 0.0f, 0.0f}));

    // Arrays fill the components in order: [0, 1, 2] becomes x, y, z, and the second number of the
    // colour is its green part.
    auto grenade = FromJson<Avril_StunGrenade>(R"({
        "StunRadiusScale": 1.5, "FlashRadiusScale": 2, "StunTime": 1.5, "SlowdownSpeedScale": 0.5,
        "SlowdownDuration": 2, "FlyDuration": 0.6, "Const_FlyingSpeed": 9, "Const_FlyingDirection": [0, 1, 2],
        "Const_FlashDuration": 0.4, "Const_FlashRadius": 4, "Const_FlashInnerRadius": 2,
        "Const_StunRadius": 2.5, "Const_StunBreakBalance": 3, "Const_FlashColor": [1, 0.5, 0, 1]})");
    EXPECT_EQ(grenade->StunRadiusScale, 1.5f);
    EXPECT_EQ(grenade->FlashRadiusScale, 2.0f);
    EXPECT_EQ(grenade->StunTime, 1.5f);
    EXPECT_EQ(grenade->SlowdownSpeedScale, 0.5f);
    EXPECT_EQ(grenade->SlowdownDuration, 2.0f);
    // 0.6 has no exact binary form, so this equality needs the value read to narrow to the same
    // float as the literal.
    EXPECT_EQ(grenade->FlyDuration, 0.6f);
    EXPECT_EQ(grenade->Const_FlyingSpeed, 9.0f);
    EXPECT_EQ(grenade->Const_FlyingDirection, (engine::Vector3{0.0f, 1.0f, 2.0f}));
    EXPECT_EQ(grenade->Const_FlashDuration, 0.4f);
    EXPECT_EQ(grenade->Const_FlashRadius, 4.0f);
    EXPECT_EQ(grenade->Const_FlashInnerRadius, 2.0f);
    EXPECT_EQ(grenade->Const_StunRadius, 2.5f);
    EXPECT_EQ(grenade->Const_StunBreakBalance, 3);
    EXPECT_EQ(grenade->Const_FlashColor.g, 0.5f);
}

TEST_F(AvrilUnitsTest, StunGrenadeAccessorsByName) {
    auto grenade = FromJson<Avril_StunGrenade>(
        R"({"StunTime": 1.5, "Const_StunRadius": 2.5, "Const_StunBreakBalance": 2})");
    // The first two rows were authored in the text above; the last two were not and must report
    // the defaults through the same accessors.
    const struct {
        const char* name;
        float expected;
    } floats[] = {{"StunTime", 1.5f},
                  {"Const_StunRadius", 2.5f},
                  {"StunRadiusScale", 1.0f},
                  {"SlowdownDuration", 3.0f}};
    for (const auto& c : floats)
        EXPECT_EQ(Read<float>(grenade.get(), "Avril_StunGrenade", c.name), c.expected) << c.name;
    // Kept out of the table because the type given to Read() has to match the field, and this one
    // is an integer.
    EXPECT_EQ(Read<std::int32_t>(grenade.get(), "Avril_StunGrenade", "Const_StunBreakBalance"), 2);
    auto scale = std::dynamic_pointer_cast<Variable<float>>(Accessor("Avril_StunGrenade", "StunRadiusScale"));
    ASSERT_NE(scale, nullptr);
    scale->SetValue(grenade.get(), 2.0f);
    EXPECT_EQ(grenade->StunRadiusScale, 2.0f);
    // Presentation: an unset look reads as none.
    EXPECT_FALSE(Accessor("Avril_StunGrenade", "Com_FlyingEffect")->GetObject(grenade.get()).has_value());
}

TEST_F(AvrilUnitsTest, GameplayValuesJoinTheStateAndPresentationStaysOut) {
    Avril_AttackBullet bullet;
    bullet.freezeFrameChance = 0.25f;
    // Only presence is checked here, so the test does not depend on how the dump formats a number.
    EXPECT_NE(StateField(bullet, "freezeFrameChance"), "(missing)");
    EXPECT_NE(StateField(bullet, "Speed"), "(missing)") << "the simple bullet's state comes first";

    Avril_StunGrenade grenade;
    grenade.StunTime = 1.5f;
    for (const char* name :
         {"StunTime", "StunRadiusScale", "FlyDuration", "Const_StunRadius", "Active", "Life"})
        EXPECT_NE(StateField(grenade, name), "(missing)") << name;
    // Fields that only affect the look must not appear in the state, so that a different look
    // cannot make two otherwise equal states differ.
    for (const char* name : {"Const_FlashColor", "Com_FlyingEffect"})
        EXPECT_EQ(StateField(grenade, name), "(missing)") << name;

    // A copy of the dumped text, taken before the change. Going from 1.5 to 2 must alter it, which
    // shows that the value itself is recorded and not just the name.
    const std::string before = StateField(grenade, "StunTime");
    grenade.StunTime = 2.0f;
    EXPECT_NE(StateField(grenade, "StunTime"), before);
}

}  // namespace
}  // namespace herotest
