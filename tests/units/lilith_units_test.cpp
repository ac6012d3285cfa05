/*
 * Checks the soulblast as a data carrier: it is found in the type registry by its class name,
 * takes its fields from JSON, and offers them to graphs through named accessors. The blasts are
 * never ticked, so the values seen are those of construction, of the JSON or of a direct write.
 * Reading and writing by name must reach the same fields as direct access.
 */
#include "units/lilith_units.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/node.h"
#include "engine/serializer.h"
#include "engine/type_registry.h"
#include "units/support/hero_scene.h"

namespace herotest {
namespace {

class LilithSoulblastTest : public HeroScene {
protected:
    // The component is built first and the JSON is laid over it, so a field the JSON does not name
    // keeps its default. The default argument of an empty object thus gives a plain blast. The
    // node belongs to the scene, and callers hold a borrowed pointer.
    Lilith_Soulblast* MakeBlast(const char* fieldsJson = "{}") {
        engine::Node* node = engine::Node::CreateIn(*scene, "Soulblast");
        auto* blast = node->AddComponent<Lilith_Soulblast>();
        engine::ReadFields(*blast, nlohmann::json::parse(fieldsJson), "Soulblast.json", "");
        return blast;
    }
};

TEST_F(LilithSoulblastTest, RegisteredUnderItsClassName) {
    const engine::TypeInfo* info = engine::TypeRegistry::Find("Lilith_Soulblast");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->menuPath, "Units/Lilith_Soulblast");
}

TEST_F(LilithSoulblastTest, DefaultsAndAuthoredValues) {
    const Lilith_Soulblast* plain = MakeBlast();
    EXPECT_EQ(plain->BlastCountRemain, 0);
    EXPECT_EQ(plain->BlastRadius, 2.0f);
    EXPECT_EQ(plain->BlastCount, 3);
    EXPECT_EQ(plain->BlastInterval, 0.0f);
    EXPECT_EQ(plain->SpeedDebuffDuration, 0.5f);
    EXPECT_EQ(plain->SpeedDebuffScale, 0.8f);
    EXPECT_EQ(plain->FollowTarget.get(), nullptr);
    EXPECT_EQ(plain->unitType(), LogicUnitType::Bullet);

    // The six blast values here differ from the defaults checked above, so a field that was not
    // read would show.
    const Lilith_Soulblast* authored =
        MakeBlast(R"({"BlastRadius": 2.5, "BlastCount": 4, "BlastInterval": 0.5, "BlastCountRemain": 1,
                      "SpeedDebuffDuration": 1.5, "SpeedDebuffScale": 0.6, "Life": 3})");
    EXPECT_EQ(authored->BlastRadius, 2.5f);
    EXPECT_EQ(authored->BlastCount, 4);
    EXPECT_EQ(authored->BlastInterval, 0.5f);
    EXPECT_EQ(authored->BlastCountRemain, 1);
    EXPECT_EQ(authored->SpeedDebuffDuration, 1.5f);
    EXPECT_EQ(authored->SpeedDebuffScale, 0.6f);
    EXPECT_EQ(authored->Life, 3.0f) << "the bullet's own fields stay authorable";
}

TEST_F(LilithSoulblastTest, AccessorsReadAndWriteEveryValueByName) {
    Lilith_Soulblast* blast = MakeBlast(R"({"BlastInterval": 0.5})");
    EXPECT_EQ(Read<float>(blast, "Lilith_Soulblast", "BlastRadius"), 2.0f);
    EXPECT_EQ(Read<std::int32_t>(blast, "Lilith_Soulblast", "BlastCount"), 3);
    EXPECT_EQ(Read<float>(blast, "Lilith_Soulblast", "BlastInterval"), 0.5f);
    EXPECT_EQ(Read<float>(blast, "Lilith_Soulblast", "SpeedDebuffDuration"), 0.5f);
    EXPECT_EQ(Read<float>(blast, "Lilith_Soulblast", "SpeedDebuffScale"), 0.8f);
    EXPECT_EQ(Read<bool>(blast, "Bullet", "Active"), true) << "the base table serves the subclass";

    // The graph counts the blasts down through the accessor.
    auto remain = Accessor("Lilith_Soulblast", "BlastCountRemain");
    dynamic_cast<Variable<std::int32_t>&>(*remain).SetValue(blast, 2);
    EXPECT_EQ(blast->BlastCountRemain, 2);

    // The followed unit is a live handle: it reads back as the unit and empties when it goes.
    auto* target = MakeBlast();
    auto follow = Accessor("Lilith_Soulblast", "FollowTarget");
    dynamic_cast<Variable<LogicUnit*>&>(*follow).SetValue(blast, target);
    EXPECT_EQ(blast->FollowTarget.get(), target);
    EXPECT_EQ(Read<LogicUnit*>(blast, "Lilith_Soulblast", "FollowTarget"), target);
    // The target pointer dangles after this call, so the check goes through the handle, which must
    // answer null and not the old address.
    engine::Object::DestroyImmediate(&target->node());
    EXPECT_EQ(Read<LogicUnit*>(blast, "Lilith_Soulblast", "FollowTarget"), nullptr);
}

}  // namespace
}  // namespace herotest
