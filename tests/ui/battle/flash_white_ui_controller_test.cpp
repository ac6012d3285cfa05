#include "ui/battle/flash_white_ui_controller.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/ui/rect.h"
#include "ui/battle/support/hud_fixture.h"

namespace {

class FlashWhite : public hudtest::HudTest {};

TEST_F(FlashWhite, HidesItselfAtItsFirstWakeAndStaysShownWhenTurnedOnLater) {
    engine::Node* node = MakeNode("Flash");
    node->SetActive(false);
    node->AddComponent<ui::Rect>();
    auto* image = node->AddComponent<ui::RawImage>();
    auto* flash = node->AddComponent<FlashWhiteUIController>();
    node->SetActive(true);
    EXPECT_FALSE(node->activeSelf());
    EXPECT_EQ(FlashWhiteUIController::instance(), flash);
    EXPECT_EQ(flash->rawImage.get(), image);

    node->SetActive(true);  // the screen-flash pass shows it
    EXPECT_TRUE(node->activeSelf());
    EXPECT_EQ(flash->rawImage.get(), image);
}

}  // namespace
