/*
 * Reads a HealPort both directly and by field name, and expects the two views to agree. A test
 * places a fresh port on the fixture's scene, writes its members, then looks them up through the
 * named accessors. The object references are also followed past the destruction of what they point
 * to.
 */
#include "units/heal_port.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/node.h"
#include "units/support/hero_scene.h"

namespace herotest {
namespace {

class HealPortTest : public HeroScene {
protected:
    HealPort* MakePort() { return engine::Node::CreateIn(*scene, "HealPort")->AddComponent<HealPort>(); }
};

TEST_F(HealPortTest, EveryValueStartsEmpty) {
    HealPort* port = MakePort();
    EXPECT_EQ(Read<float>(port, "HealPort", "RebuildTime"), 0.0f);
    EXPECT_EQ(Read<std::int32_t>(port, "HealPort", "HealDotInterval"), 0);
    EXPECT_EQ(Read<std::int32_t>(port, "HealPort", "HealDotAmount"), 0);
    EXPECT_EQ(Read<float>(port, "HealPort", "HealDotDuration"), 0.0f);
    EXPECT_EQ(port->HealArea.get(), nullptr);
    EXPECT_EQ(port->HealVisual.get(), nullptr);
    EXPECT_EQ(port->unitType(), LogicUnitType::Building);
}

// The four values differ (20, 15, 40 and 3), so an accessor bound to a neighbouring field would
// return the wrong number and fail.
TEST_F(HealPortTest, TheNumbersReadTheirOwnFields) {
    HealPort* port = MakePort();
    port->RebuildTime = 20.0f;
    port->HealDotInterval = 15;
    port->HealDotAmount = 40;
    port->HealDotDuration = 3.0f;
    EXPECT_EQ(Read<float>(port, "HealPort", "RebuildTime"), 20.0f);
    EXPECT_EQ(Read<std::int32_t>(port, "HealPort", "HealDotInterval"), 15);
    EXPECT_EQ(Read<std::int32_t>(port, "HealPort", "HealDotAmount"), 40);
    EXPECT_EQ(Read<float>(port, "HealPort", "HealDotDuration"), 3.0f);
}

TEST_F(HealPortTest, TheAreaAndVisualsReadAsNoneOnceTheyAreGone) {
    HealPort* port = MakePort();
    engine::Node* area = engine::Node::CreateIn(*scene, "Area");
    auto* collider = area->AddComponent<::GPCollider>();
    engine::Node* visual = engine::Node::CreateIn(*scene, "Visual");
    port->HealArea = collider;
    port->HealVisual = visual;
    port->RebuildGUIVisual = visual;
    // The accessor is fetched once and kept, so the null read after the destruction comes from the
    // port's reference and not from a new lookup.
    auto* areaAccessor = dynamic_cast<Variable<::GPCollider*>*>(Accessor("HealPort", "HealArea").get());
    ASSERT_NE(areaAccessor, nullptr);
    EXPECT_EQ(areaAccessor->GetValue(port), collider);

    // Only the collider component is destroyed here; its node stays. No tick runs before the
    // checks.
    engine::Object::DestroyImmediate(collider);
    engine::Object::DestroyImmediate(visual);
    EXPECT_EQ(areaAccessor->GetValue(port), nullptr);
    EXPECT_FALSE(port->HealVisual);
    EXPECT_FALSE(port->RebuildGUIVisual);
}

}  // namespace
}  // namespace herotest
