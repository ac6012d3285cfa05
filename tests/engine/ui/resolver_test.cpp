/*
 * Builds small node trees, resolves them and checks the draw lists that come out: the order of
 * lists and items, and the vertices, colours, textures and clip rectangles of the items. The last
 * test lets a player-loop frame do the resolving and reads Last; the others call Resolve
 * themselves. Every test starts on the fixture's 1280 x 720 screen, where one canvas unit is one
 * pixel, so expected positions can be worked out by hand.
 */
#include "engine/ui/resolver.h"

#include <gtest/gtest.h>

#include "engine/ui/asset_store.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_clip.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_asset.h"
#include "support/ui_fixture.h"

namespace {

using ui::DrawList;
using ui::Resolver;

class ResolverTest : public uitest::UiTest {
protected:
    // Keeps the item order, so comparing the names checks draw order as well as content. The names
    // are read through each item's graphic, so the nodes must still be alive.
    static std::vector<std::string> Names(const DrawList& list) {
        std::vector<std::string> names;
        for (const auto& item : list.items) names.push_back(item.graphic->node().name());
        return names;
    }
};

TEST_F(ResolverTest, ListsFollowSortingOrderThenSiblingOrder) {
    engine::Node* back = MakeCanvas("Back", 0);
    engine::Node* front = MakeCanvas("Front", 2);
    engine::Node* world = MakeCanvas("World", 1);
    // World space does not take the canvas out of the sorting: order 1 puts its list between Back
    // (0) and Front (2).
    world->GetComponent<ui::Canvas>()->renderMode = ui::RenderMode::WorldSpace;
    engine::Node* a = MakeImage(back, "A", {}, {10, 10});
    MakeImage(a, "A1", {}, {5, 5});
    MakeImage(back, "B", {}, {10, 10});
    MakeImage(front, "F", {}, {10, 10});
    MakeImage(world, "W", {}, {10, 10});
    engine::Node* hidden = MakeImage(back, "Hidden", {}, {10, 10});
    hidden->SetActive(false);
    // A nested canvas with its own sorting draws in its own list.
    engine::Node* nested = MakeRect(back, "Popup", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {10, 10});
    auto* popup = nested->AddComponent<ui::Canvas>();
    // Order 5 places this list after Front (2) although the parent canvas has order 0, and P is
    // then missing from Back's names.
    popup->overrideSorting = true;
    popup->sortingOrder = 5;
    MakeImage(nested, "P", {}, {10, 10});
    const auto& lists = Resolver::Resolve();
    ASSERT_EQ(lists.size(), 4u);
    // A1 comes after its parent A but before A's sibling B, a depth-first walk. The inactive
    // Hidden adds no item.
    EXPECT_EQ(Names(lists[0]), (std::vector<std::string>{"A", "A1", "B"}));
    EXPECT_EQ(Names(lists[1]), (std::vector<std::string>{"W"}));
    EXPECT_TRUE(lists[1].worldSpace);
    EXPECT_EQ(Names(lists[2]), (std::vector<std::string>{"F"}));
    EXPECT_EQ(Names(lists[3]), (std::vector<std::string>{"P"}));
    EXPECT_EQ(lists[3].sortingOrder, 5);
    // Compares addresses: Last refers to the same storage that Resolve returned, not to a copy.
    EXPECT_EQ(&Resolver::Last(), &lists);
}

TEST_F(ResolverTest, VerticesAreInCanvasWorldWithGroupAlpha) {
    engine::Node* canvas = MakeCanvas();
    engine::Node* panel = MakeRect(canvas, "Panel", {0, 0}, {0, 0}, {100, 50}, {40, 20}, {0, 0});
    panel->AddComponent<ui::CanvasGroup>()->set_alpha(0.5f);
    // Anchors 0 to 1 with a zero size delta make Icon fill Panel, so it covers x 100..140 and y
    // 50..70.
    engine::Node* icon = MakeRect(panel, "Icon", {0, 0}, {1, 1}, {}, {}, {0, 0});
    auto* image = icon->AddComponent<ui::Image>();
    image->set_color({1, 0, 0, 0.8f});
    icon->AddComponent<ui::CanvasGroup>()->set_alpha(0.5f);
    const auto& lists = Resolver::Resolve();
    ASSERT_EQ(lists[0].items.size(), 1u);
    const ui::DrawItem& item = lists[0].items[0];
    // One quad is two triangles of three vertices each.
    ASSERT_EQ(item.vertices.size(), 6u);
    EXPECT_EQ(item.vertices[0].position, engine::Vector3(100, 50, 0));  // bottom-left, pixels
    EXPECT_EQ(item.vertices[2].position, engine::Vector3(140, 70, 0));  // top-right
    // The image's own alpha is multiplied by both groups, the one on its node and the one above:
    // 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(item.vertices[0].color.a, 0.2f);
    EXPECT_EQ(item.texture.kind, ui::TextureKind::White);
    EXPECT_EQ(item.material, ui::MaterialKind::Default);
    EXPECT_FALSE(item.clipped);
}

TEST_F(ResolverTest, ClipsCarryTheirRectangleAndCullWhatLiesOutside) {
    engine::Node* canvas = MakeCanvas();
    engine::Node* viewport = MakeRect(canvas, "Viewport", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {0, 0});
    viewport->AddComponent<ui::RectClip>();
    engine::Node* inside = MakeRect(viewport, "Row", {0, 0}, {0, 0}, {10, 10}, {50, 20}, {0, 0});
    inside->AddComponent<ui::Image>();
    // Starts at x 2000, far past the viewport's right edge at 200, so it must produce no item at
    // all, whereas Row at 10..60 stays.
    engine::Node* parked = MakeRect(viewport, "Parked", {0, 0}, {0, 0}, {2000, 10}, {50, 20}, {0, 0});
    parked->AddComponent<ui::Image>();
    const auto& lists = Resolver::Resolve();
    ASSERT_EQ(lists[0].items.size(), 1u);
    EXPECT_EQ(lists[0].items[0].graphic->node().name(), "Row");
    EXPECT_TRUE(lists[0].items[0].clipped);
    EXPECT_EQ(lists[0].items[0].clipRect, engine::Rect(0, 0, 200, 100));
}

TEST_F(ResolverTest, TextDrawsGlyphPagesWithoutQuadsForSpacesOrTags) {
    engine::Node* canvas = MakeCanvas();
    engine::Node* label = MakeRect(canvas, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {400, 40});
    auto* text = label->AddComponent<ui::Text>();
    text->set_font(ui::AssetStore::LoadFont("UI/Fonts/TestFixed"));
    text->set_fontSize(20);
    text->set_text("a <color=#FF0000>b</color> c");
    const auto& lists = Resolver::Resolve();
    ASSERT_EQ(lists[0].items.size(), 1u);
    const ui::DrawItem& item = lists[0].items[0];
    EXPECT_EQ(item.texture.kind, ui::TextureKind::GlyphPage);
    EXPECT_EQ(item.material, ui::MaterialKind::Text);
    // Five characters remain without the tags, and the two spaces give no quad: a, b and c make 3
    // quads of 6 vertices.
    ASSERT_EQ(item.vertices.size(), 3u * 6u);
    // Vertex 6 opens the second quad, the red b; vertex 12 opens the third, c, which is back to
    // the text's own colour after the closing tag.
    EXPECT_EQ(item.vertices[6].color, engine::Color(1, 0, 0, 1));
    EXPECT_EQ(item.vertices[12].color, engine::Color::white());
}

TEST_F(ResolverTest, InstalledPassRunsEveryFrame) {
    MakeImage(MakeCanvas(), "Image", {}, {10, 10});
    // Building nodes resolves nothing by itself. Tests run earlier in the same process fill Last,
    // so this also requires that their lists do not survive into this test.
    EXPECT_TRUE(Resolver::Last().empty());
    engine::PlayerLoop::RunFrame(0.02f);
    ASSERT_EQ(Resolver::Last().size(), 1u);
    EXPECT_EQ(Resolver::Last()[0].items.size(), 1u);
}

}  // namespace
