/*
 * Checks how canvas groups on nested nodes combine for a node below them, in opacity,
 * interactivity and blocking of hits, and how alpha writes are limited. The nodes form one chain
 * from canvas to icon, with groups on the two in between.
 */
#include "engine/ui/canvas_group.h"

#include <gtest/gtest.h>

#include "support/ui_fixture.h"

namespace {

using ui::CanvasGroup;

class CanvasGroupTest : public uitest::UiTest {};

TEST_F(CanvasGroupTest, AlphaMultipliesDownAndGroupsCanIgnoreTheirParents) {
    engine::Node* canvas = MakeCanvas();
    engine::Node* panel = MakeRect(canvas, "Panel", {0, 0}, {1, 1}, {}, {});
    engine::Node* row = MakeRect(panel, "Row", {0, 0}, {1, 1}, {}, {});
    engine::Node* icon = MakeImage(row, "Icon", {}, {10, 10});
    CanvasGroup* outer = panel->AddComponent<CanvasGroup>();
    CanvasGroup* inner = row->AddComponent<CanvasGroup>();
    outer->set_alpha(0.5f);
    inner->set_alpha(0.4f);
    // 0.5 * 0.4 = 0.2, although the icon has no group itself.
    EXPECT_FLOAT_EQ(ui::GroupAlpha(*icon), 0.2f);
    inner->set_enabled(false);  // a disabled group has no effect
    EXPECT_FLOAT_EQ(ui::GroupAlpha(*icon), 0.5f);
    inner->set_enabled(true);
    // Cuts the chain at the inner group, which still counts: alpha is 0.4 and the outer flags set
    // below do not reach the icon.
    inner->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(ui::GroupAlpha(*icon), 0.4f);
    outer->interactable = false;
    outer->blocksRaycasts = false;
    EXPECT_TRUE(ui::GroupsInteractable(*icon));
    EXPECT_TRUE(ui::GroupsBlockHits(*icon));
    inner->ignoreParentGroups = false;
    EXPECT_FALSE(ui::GroupsInteractable(*icon));
    EXPECT_FALSE(ui::GroupsBlockHits(*icon));
    // The canvas lies above both groups, and groups act downwards only.
    EXPECT_TRUE(ui::GroupsInteractable(*canvas));
}

TEST_F(CanvasGroupTest, AlphaWritesClamp) {
    CanvasGroup* g = MakeCanvas()->AddComponent<CanvasGroup>();
    struct Case {
        float written, read;
    };
    // Values are limited to 0 to 1, and NaN reads back as 0 instead of spreading into later
    // products.
    for (Case c : {Case{0.3f, 0.3f}, Case{2.0f, 1.0f}, Case{-1.0f, 0.0f}, Case{NAN, 0.0f}}) {
        g->set_alpha(c.written);
        EXPECT_EQ(g->alpha(), c.read) << c.written;
    }
}

}  // namespace
