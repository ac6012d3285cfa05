/*
 * Checks the meshes an image builds for its filled, sliced and plain types, and the limits on its
 * fill settings. The fixture makes a 100 x 100 square with its origin in the corner, so vertex
 * positions read directly as percentages. Vertices gathers the mesh parts into one list, and Area
 * and Covers then judge the shape by its size and by sample points instead of by exact vertices,
 * which leaves the way it is cut into quads open.
 */
#include "engine/ui/image.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/asset_store.h"
#include "support/ui_fixture.h"

namespace {

using engine::Vector2;
using ui::FillMethod;
using ui::Image;
using ui::ImageType;

class ImageTest : public uitest::UiTest {
protected:
    // A 100 x 100 image whose local rectangle is (0, 0)..(100, 100).
    Image* Square() {
        // The last argument is the pivot; at (0, 0) it puts the local origin in the bottom-left
        // corner instead of the middle.
        engine::Node* n = MakeRect(MakeCanvas(), "Image", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 100}, {0, 0});
        return n->AddComponent<Image>();
    }
    static std::vector<ui::UiVertex> Vertices(const Image& image) {
        std::vector<ui::UiVertex> all;
        for (auto& part : image.BuildMesh())
            all.insert(all.end(), part.vertices.begin(), part.vertices.end());
        return all;
    }
    // Area covered by the quads (each six vertices: two triangles 0 1 2 and 2 3 0).
    static float Area(const std::vector<ui::UiVertex>& v) {
        // Adds up triangles, three vertices at a time. The absolute value makes winding
        // irrelevant, but triangles that overlap would be counted twice, so a matching total also
        // speaks against overlaps.
        float area = 0.0f;
        for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
            const auto a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
            // Half the cross product of two edges: (0, 0), (0, 100), (30, 100) gives |0 * 100 - 30
            // * 100| / 2 = 1500, half of a 30 x 100 strip.
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
        }
        return area;
    }
};

// One fill setting with the shape expected from it. The area alone could not tell left from right,
// so each case adds one point that must be inside and one that must be outside.
struct FillCase {
    const char* name;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float area;         // of the 100 x 100 square
    Vector2 covered;    // a point inside the fill
    Vector2 uncovered;  // a point outside it
};

// True when some triangle contains the point, whichever way the triangle winds. A point on an edge
// counts as inside.
bool Covers(const std::vector<ui::UiVertex>& v, Vector2 p) {
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        const auto a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
        // The three values tell on which side of each edge the point lies; mixed signs mean
        // outside. For the triangle (0, 0), (0, 100), (30, 100) the point (10, 50) gives -1000,
        // -1500, -500 and is inside, while (40, 50) gives -4000, -1500, 2500 and is outside.
        const float d1 = (p.x - b.x) * (a.y - b.y) - (a.x - b.x) * (p.y - b.y);
        const float d2 = (p.x - c.x) * (b.y - c.y) - (b.x - c.x) * (p.y - c.y);
        const float d3 = (p.x - a.x) * (c.y - a.y) - (c.x - a.x) * (p.y - a.y);
        const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

class ImageFill : public ImageTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ImageFill, CoversTheFilledPart) {
    const FillCase& c = GetParam();
    Image* image = Square();
    image->type = ImageType::Filled;
    image->fillMethod = c.method;
    // The method is set before the origin because the range of origins depends on it: Horizontal,
    // for one, has just 0 and 1.
    image->set_fillOrigin(c.origin);
    image->fillClockwise = c.clockwise;
    image->set_fillAmount(c.amount);
    const auto v = Vertices(*image);
    // Radial slices are also built from quads of six vertices, even where the shape is a triangle.
    EXPECT_EQ(v.size() % 6, 0u);
    EXPECT_NEAR(Area(v), c.area, 0.5f);
    EXPECT_TRUE(Covers(v, c.covered));
    EXPECT_FALSE(Covers(v, c.uncovered));
    // Texture coordinates follow the positions over the whole-texture quad.
    for (const auto& vertex : v) {
        EXPECT_NEAR(vertex.uv.x, vertex.position.x / 100.0f, 1e-5f);
        EXPECT_NEAR(vertex.uv.y, vertex.position.y / 100.0f, 1e-5f);
    }
}

// The areas are the amount times 10000. An eighth of a full turn from the bottom is the triangle
// (50, 50), (50, 0) and a bottom corner, 50 * 50 / 2 = 1250; clockwise takes the left corner and
// counter-clockwise the right. Radial180 turns about the middle of an edge and Radial90 about a
// corner. The last case fills the whole square, so its uncovered point has to lie outside the
// image.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageFill,
    ::testing::Values(
        FillCase{"horizontal_from_left", FillMethod::Horizontal, 0, true, 0.3f, 3000, {10, 50}, {40, 50}},
        FillCase{"horizontal_from_right", FillMethod::Horizontal, 1, true, 0.3f, 3000, {90, 50}, {60, 50}},
        FillCase{"vertical_from_top", FillMethod::Vertical, 1, true, 0.25f, 2500, {50, 90}, {50, 60}},
        FillCase{"radial360_bottom_clockwise_eighth",
                 FillMethod::Radial360,
                 0,
                 true,
                 0.125f,
                 1250,
                 {30, 10},
                 {70, 10}},
        FillCase{"radial360_bottom_counter_eighth",
                 FillMethod::Radial360,
                 0,
                 false,
                 0.125f,
                 1250,
                 {70, 10},
                 {30, 10}},
        FillCase{"radial360_half_clockwise", FillMethod::Radial360, 0, true, 0.5f, 5000, {20, 50}, {80, 50}},
        FillCase{
            "radial360_top_three_quarters", FillMethod::Radial360, 2, true, 0.75f, 7500, {80, 20}, {20, 80}},
        FillCase{"radial180_bottom_half", FillMethod::Radial180, 0, true, 0.5f, 5000, {20, 50}, {80, 50}},
        FillCase{"radial90_bottom_left_half", FillMethod::Radial90, 0, true, 0.5f, 5000, {10, 80}, {80, 10}},
        FillCase{"radial90_top_right_full", FillMethod::Radial90, 2, false, 1.0f, 10000, {5, 5}, {150, 50}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageTest, FillWritesClampAndReadBack) {
    Image* image = Square();
    struct Case {
        float written, read;
    };
    for (Case c :
         {Case{0.4f, 0.4f}, Case{1.5f, 1.0f}, Case{-2.0f, 0.0f}, Case{NAN, 0.0f}, Case{INFINITY, 1.0f}}) {
        // Values outside 0 to 1 are clamped, infinity included. NaN has no nearest bound and reads
        // back as 0.
        image->set_fillAmount(c.written);
        EXPECT_EQ(image->fillAmount(), c.read) << c.written;
    }
    image->type = ImageType::Filled;
    image->set_fillAmount(0.0f);
    // An empty fill gives no vertices at all, not quads of zero area.
    EXPECT_TRUE(Vertices(*image).empty());
    image->fillMethod = FillMethod::Horizontal;
    image->set_fillOrigin(3);
    EXPECT_EQ(image->fillOrigin(), 1);
    image->set_fillOrigin(-1);
    EXPECT_EQ(image->fillOrigin(), 0);
}

TEST_F(ImageTest, SlicedKeepsItsBordersAndShrinksThemWhenTooSmall) {
    Image* image = Square();
    image->set_sprite(ui::AssetStore::LoadSprite("UI/Test/Frame#sliced"));
    image->type = ImageType::Sliced;
    auto v = Vertices(*image);
    ASSERT_EQ(v.size(), 9u * 6u);
    std::vector<float> xs;
    // Sorting and removing duplicates reduces the 54 vertices to the distinct column edges: the
    // two borders of 3 units and the stretched middle.
    for (const auto& vertex : v) xs.push_back(vertex.position.x);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{0, 3, 97, 100}));
    // The corner quad maps to the 3-pixel corner of the 12-pixel picture.
    const auto corner = std::find_if(v.begin(), v.end(), [](const ui::UiVertex& x) {
        return x.position.x == 3.0f && x.position.y == 3.0f;
    });
    ASSERT_NE(corner, v.end());
    EXPECT_NEAR(corner->uv.x, 0.25f, 1e-6f);
    // Two borders of 3 need 6 units and only 4 are there, so both must shrink. The middle column
    // vanishes, leaving two columns of three rows.
    image->rect()->set_sizeDelta({4, 100});
    v = Vertices(*image);
    float maxX = 0;
    for (const auto& vertex : v) maxX = std::max(maxX, vertex.position.x);
    EXPECT_FLOAT_EQ(maxX, 4.0f);
    EXPECT_EQ(v.size(), 6u * 6u);  // no middle column left
}

TEST_F(ImageTest, NativeSizeAndSpriteRectangle) {
    Image* image = Square();
    image->SetNativeSize();  // no sprite: nothing changes
    EXPECT_EQ(image->rect()->sizeDelta(), Vector2(100, 100));
    // The part after the hash picks one sprite out of the sheet. Cell 3 spans pixels 12 to 16 of
    // 40, hence u from 0.3 to 0.4.
    ui::Sprite* digit = ui::AssetStore::LoadSprite("UI/Test/Digits#3");
    image->set_sprite(digit);
    image->SetNativeSize();
    EXPECT_EQ(image->rect()->sizeDelta(), Vector2(4, 8));
    const auto v = Vertices(*image);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[0].uv.x, 0.3f, 1e-6f);  // bottom-left of cell 3 of a 40-pixel strip
    EXPECT_NEAR(v[2].uv.x, 0.4f, 1e-6f);  // top-right
    EXPECT_EQ(v[0].color, engine::Color::white());
}

}  // namespace
