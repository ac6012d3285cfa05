#include "ui/battle/image_number.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/data_error.h"
#include "engine/serializer.h"
#include "engine/ui/asset_store.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture.h"
#include "match/match_driver.h"
#include "ui/battle/support/hud_fixture.h"

namespace {

using engine::Node;

class ImageNumberTest : public hudtest::HudTest {
protected:
    ImageNumber* Number(int digitCount, bool hideHeadZero = true, int spriteCount = 10) {
        ImageNumber* number = nullptr;
        MakeChild(nullptr, "Number", {}, {30, 10}, [&](Node& n) {
            number = n.AddComponent<ImageNumber>();
            number->hideHeadZero = hideHeadZero;
            for (int i = 0; i < digitCount; ++i)
                number->digits.emplace_back(engine::Node::Create("Digit", &n)->AddComponent<ui::Image>());
            for (int i = 0; i < spriteCount; ++i)
                number->sprites.emplace_back(
                    ui::AssetStore::LoadSprite("UI/Test/Digits#" + std::to_string(i)));
        });
        return number;
    }
    // "_" for a hidden digit, else the digit its sprite shows.
    static std::string Shown(const ImageNumber& number) {
        std::string out;
        for (const auto& d : number.digits) {
            if (!d->node().activeSelf()) {
                out += '_';
                continue;
            }
            for (std::size_t i = 0; i < number.sprites.size(); ++i)
                if (number.sprites[i].get() == d->sprite()) out += static_cast<char>('0' + i);
        }
        return out;
    }
};

TEST_F(ImageNumberTest, DigitsOfAThreeDigitNumber) {
    struct Case {
        std::int32_t value;
        bool hideHeadZero;
        const char* shown;
        std::int32_t stored;
        const char* error;
    };
    const std::vector<Case> cases = {
        {7, true, "__7", 7, nullptr},
        {7, false, "007", 7, nullptr},
        {0, true, "__0", 0, nullptr},
        {105, true, "105", 105, nullptr},
        {999, true, "999", 999, nullptr},
        {1000, true, "__0", 0, "image number set value > max"},
        {-5, true, "__0", 0, "image number set value < 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ImageNumber* number = Number(3, c.hideHeadZero);
        log.Clear();
        number->Set(c.value);
        EXPECT_EQ(Shown(*number), c.shown);
        EXPECT_EQ(number->value(), c.stored);
        if (c.error != nullptr) {
            EXPECT_TRUE(log.Has(engine::LogType::Error, c.error));
        }
        engine::Object::DestroyImmediate(&number->node());
    }
}

TEST_F(ImageNumberTest, LargestValueByDigitCount) {
    EXPECT_EQ(Number(0)->maxValue(), 0);
    EXPECT_EQ(Number(3)->maxValue(), 999);
    EXPECT_EQ(Number(12)->maxValue(), 2147483647) << "capped at the largest int";
    ImageNumber* wide = Number(12);
    wide->Set(2147483647);
    EXPECT_EQ(Shown(*wide), "__2147483647");
}

TEST_F(ImageNumberTest, ASpriteListOfAnotherLengthIsAnError) {
    Number(3, true, 9);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Image Number sprites length != 10"));
}

}  // namespace

namespace {

class NumberManagersTest : public hudtest::HudTest {
protected:
    DropNumberUI* Template(const std::string& name) {
        DropNumberUI* drop = nullptr;
        MakeChild(nullptr, name, {}, {10, 10}, [&](engine::Node& n) {
            auto* number = n.AddComponent<ImageNumber>();
            for (int i = 0; i < 3; ++i)
                number->digits.emplace_back(engine::Node::Create("Digit", &n)->AddComponent<ui::Image>());
            for (int i = 0; i < 10; ++i)
                number->sprites.emplace_back(
                    ui::AssetStore::LoadSprite("UI/Test/Digits#" + std::to_string(i)));
            drop = n.AddComponent<DropNumberUI>();
            drop->number = number;
        });
        drop->node().SetActive(false);
        return drop;
    }
};

TEST_F(NumberManagersTest, DamageNumbersShowWhatWasLostAndLeaveAfterTheirDuration) {
    auto* manager = MakeNode("Damage")->AddComponent<DamageNumberManager>();
    manager->numberPrefab = Template("DamageTemplate");
    manager->preInitCount = 2;
    Frame(0.1f);
    DropNumberUI* shown = manager->OnReceiveDamage({{1, 2, 3}, 90.0f, 42});
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->value(), 42);
    EXPECT_TRUE(shown->node().activeInHierarchy());
    EXPECT_NEAR(shown->transform().position().z, 3.0f, 1e-5f);
    for (int i = 0; i < 5; ++i) Frame(0.25f);
    EXPECT_FALSE(shown->node().activeInHierarchy()) << "back in the pool after 1 s";
}

TEST_F(NumberManagersTest, PPNumbersOnlyForTheLocalPlayer) {
    StartDriver();
    MTLS::GameManager::set_playerId(1);
    auto* manager = MakeNode("PP")->AddComponent<PPNumberManager>();
    manager->killPPPrefab = Template("Kill");
    manager->assitPPPrefab = Template("Assist");
    Frame(0.1f);
    EXPECT_EQ(manager->OnKillAssistPP(0, true, {}, 0.0f, 30), nullptr) << "another player's award";
    DropNumberUI* kill = manager->OnKillAssistPP(1, true, {}, 0.0f, 30);
    ASSERT_NE(kill, nullptr);
    EXPECT_EQ(kill->value(), 30);
    EXPECT_EQ(kill->node().name().rfind("Kill", 0), 0u) << "the kill template";
    DropNumberUI* assist = manager->OnKillAssistPP(1, false, {}, 0.0f, 10);
    ASSERT_NE(assist, nullptr);
    EXPECT_EQ(assist->node().name().rfind("Assist", 0), 0u);
}

// The digit sprites are authored as a list of sprite references, each read like a single sprite
// field: by path, null, or a live reference for a sprite made in code; a bad element is an error at
// its own index.
TEST_F(ImageNumberTest, DigitSpritesAreAuthoredAsAListOfSpriteReferences) {
    ImageNumber* number = Number(0, true, 0);
    engine::ReadFields(*number,
                       nlohmann::json::parse(R"({"sprites": [{"$asset": "UI/Test/Digits#3"}, null]})"),
                       "test.json", "");
    ASSERT_EQ(number->sprites.size(), 2u);
    EXPECT_EQ(number->sprites[0].get(), ui::AssetStore::LoadSprite("UI/Test/Digits#3"));
    EXPECT_EQ(number->sprites[1].get(), nullptr);
    ui::Texture texture(2, 2);
    ui::Sprite made(texture, {0, 0, 2, 2});
    number->sprites[1] = &made;
    const nlohmann::json written = engine::WriteFields(*number);
    EXPECT_EQ(written["sprites"][0], nlohmann::json::parse(R"({"$asset": "UI/Test/Digits#3"})"));
    number->sprites.clear();
    engine::ReadFields(*number, written, "clone", "");
    ASSERT_EQ(number->sprites.size(), 2u);
    EXPECT_EQ(number->sprites[1].get(), &made) << "a clone keeps the sprite made in code";
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"sprites": [null, {"$asset": "UI/Test/Digits#42"}]})", "has no sprite '42'"},
        {R"({"sprites": [null, {"$asset": "../x#1"}]})", "refused resource path"},
        {R"({"sprites": [null, {"$live": 123456789}]})", "names no live asset"},
        {R"({"sprites": [null, {}]})", "expected {\"$asset\": path} or null"},
    };
    for (const Case& c : cases) {
        try {
            engine::ReadFields(*number, nlohmann::json::parse(c.json), "Prefabs/UI/Hud.prefab.json",
                               "/nodes/0/components/1");
            ADD_FAILURE() << c.json << ": accepted";
        } catch (const engine::DataError& e) {
            EXPECT_EQ(e.path().rfind("/nodes/0/components/1/sprites/1", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
