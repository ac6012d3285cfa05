/*
 * Checks the layout arithmetic of UI rectangles: how anchors, pivot, position and size in relation
 * to the parent give a place on the screen, and how that stays in step with the node's transform
 * when either side is written. Most expected numbers follow from one parent of 400 x 200 centred
 * at (640, 360), which covers 440 to 840 by 260 to 460. The last tests cover the refusal of bad
 * values, by the setters and by the check for authored data.
 */
#include "engine/ui/rect.h"

#include <gtest/gtest.h>

#include "engine/exception.h"
#include "engine/transform.h"
#include "support/ui_fixture.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using ui::Rect;

class RectTest : public uitest::UiTest {
protected:
    // A 400 x 200 parent at the canvas centre, pivot in its middle.
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        parent = MakeRect(canvas, "Parent", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
    }
    engine::Node* canvas = nullptr;
    engine::Node* parent = nullptr;
};

// Compares with a tolerance, since rotations and parent chains leave small rounding errors.
void ExpectVec(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

struct AnchorCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, pos, size;
    engine::Rect rect;  // local rectangle
    Vector3 world;      // the pivot on the screen (parent centred at 640, 360)
};

class RectAnchors : public RectTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(RectAnchors, PlacesThePivotAndSizesTheRectangle) {
    const AnchorCase& c = GetParam();
    // The pivot is third in the case but last in this call.
    engine::Node* n = MakeRect(parent, "Child", c.anchorMin, c.anchorMax, c.pos, c.size, c.pivot);
    const Rect* r = n->GetComponent<Rect>();
    EXPECT_EQ(r->rect(), c.rect);
    ExpectVec(r->position(), c.world);
    // The node's transform is kept in step with the anchored pose.
    ExpectVec(n->transform().position(), c.world);
}

// The pivot lands on the anchor point of the parent plus pos: (640, 360) + (10, -5) = (650, 355).
// Where the anchors are apart, size is added to the span between them, so the stretched case is
// 400 - 20 by 200 - 40 = 380 x 160. The local rectangle starts at minus pivot times size, there
// (-190, -80).
INSTANTIATE_TEST_SUITE_P(
    Cases, RectAnchors,
    ::testing::Values(
        AnchorCase{"centre",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {10, -5},
                   {40, 20},
                   {-20, -10, 40, 20},
                   {650, 355, 0}},
        AnchorCase{
            "bottom_left_corner", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {30, 10}, {0, 0, 30, 10}, {445, 265, 0}},
        AnchorCase{"top_right_corner",
                   {1, 1},
                   {1, 1},
                   {1, 1},
                   {-10, -10},
                   {50, 50},
                   {-50, -50, 50, 50},
                   {830, 450, 0}},
        AnchorCase{"stretched",
                   {0, 0},
                   {1, 1},
                   {0.5f, 0.5f},
                   {0, 0},
                   {-20, -40},
                   {-190, -80, 380, 160},
                   {640, 360, 0}},
        AnchorCase{"stretched_width",
                   {0, 0.5f},
                   {1, 0.5f},
                   {0, 0.5f},
                   {0, 0},
                   {0, 30},
                   {0, -15, 400, 30},
                   {440, 360, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RectTest, OffsetsAndSizeKeepAnchors) {
    engine::Node* n = MakeRect(parent, "Bar", {0, 0}, {1, 0}, {0, 0}, {0, 10}, {0.5f, 0});
    Rect* r = n->GetComponent<Rect>();
    // Offsets are measured from the anchor corners. The lower one is (440, 260), so (4, 2) puts
    // the bottom-left at (444, 262); the upper one is (840, 260), so (-6, 12) puts the top-right
    // at (834, 272). The width becomes 390.
    r->set_offsetMin({4, 2});
    r->set_offsetMax({-6, 12});
    EXPECT_FLOAT_EQ(r->rect().width, 390.0f);
    EXPECT_FLOAT_EQ(r->rect().height, 10.0f);
    ExpectVec(r->GetWorldCorners()[0], {444, 262, 0});
    ExpectVec(r->GetWorldCorners()[2], {834, 272, 0});
    // The width is absolute, although the anchors span 400 units; the size delta has to make up
    // the difference, and the anchors must stay as they are.
    r->SetSizeWithCurrentAnchors(ui::Axis::Horizontal, 100.0f);
    EXPECT_FLOAT_EQ(r->rect().width, 100.0f);
    EXPECT_EQ(r->anchorMax(), Vector2(1, 0));
}

TEST_F(RectTest, GeometryIsCurrentAfterAParentChange) {
    engine::Node* corner = MakeRect(parent, "Corner", {1, 1}, {1, 1}, {0, 0}, {10, 10});
    Rect* p = parent->GetComponent<Rect>();
    // Widening the parent to 600 moves its right edge to 640 + 300 = 940. The child is read
    // straight away, with no frame in between, through both the rectangle and the transform.
    p->set_sizeDelta({600, 200});
    ExpectVec(corner->GetComponent<Rect>()->position(), {940, 460, 0});
    ExpectVec(corner->transform().position(), {940, 460, 0});
}

TEST_F(RectTest, CornersAndPointConversions) {
    engine::Node* n = MakeRect(parent, "Turned", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 10});
    n->transform().set_localRotation(engine::Quaternion::Euler({0, 0, 90}));
    n->transform().set_localScale({2, 2, 1});
    const Rect* r = n->GetComponent<Rect>();
    // Local corners ignore the node's rotation and scale. They run from bottom-left to top-left,
    // top-right and bottom-right, and the world corners use the same indices.
    const auto local = r->GetLocalCorners();
    ExpectVec(local[0], {-10, -5, 0});
    ExpectVec(local[1], {-10, 5, 0});
    ExpectVec(local[2], {10, 5, 0});
    ExpectVec(local[3], {10, -5, 0});
    // The corner (-10, -5) is doubled to (-20, -10), and a quarter turn makes that (10, -20),
    // which is added to the centre (640, 360).
    ExpectVec(r->GetWorldCorners()[0], {650, 340, 0});  // turned a quarter, doubled
    const Vector3 world = r->TransformPoint({3, 4, 0});
    ExpectVec(r->InverseTransformPoint(world), {3, 4, 0});
    // The axis has turned to point up but keeps length 1, untouched by the scale of 2.
    ExpectVec(r->right(), {0, 1, 0});
    // The fraction (1, 0.5) is the middle of the right edge, locally (10, 0). Doubled and turned,
    // it lies 20 above the centre.
    ExpectVec(r->TransformPoint(r->FractionToLocal({1, 0.5f})), {640, 380, 0});
}

TEST_F(RectTest, DirectTransformWritesAreTakenOver) {
    engine::Node* n = MakeRect(parent, "Marker", {1, 0}, {1, 0}, {0, 0}, {10, 10});
    Rect* r = n->GetComponent<Rect>();
    n->transform().set_position({700, 300, 5});  // a screen point written as a world position
    // The anchor is the parent's bottom-right corner (840, 260), and (700, 300) minus that is
    // (-140, 40). The anchored position is worked out from the written transform, not the reverse.
    EXPECT_EQ(r->anchoredPosition(), Vector2(-140, 40));
    ExpectVec(r->position(), {700, 300, 5});
    r->set_position({100, 100, 0});
    ExpectVec(n->transform().position(), {100, 100, 0});
    // Reparenting keeps the world pose.
    engine::Node* other = MakeRect(canvas, "Other", {0, 0}, {0, 0}, {50, 50}, {10, 10});
    n->transform().SetParent(&other->transform(), true);
    ExpectVec(r->position(), {100, 100, 0});
    // Other covers 45 to 55 in both directions, so the same anchor (1, 0) now lies at (55, 45),
    // and (100, 100) minus that is (45, 55).
    EXPECT_EQ(r->anchoredPosition(), Vector2(45, 55));
    // Without keeping it, the anchored pose stays and the anchors of the new parent apply.
    n->transform().SetParent(&parent->transform(), false);
    // The kept offset (45, 55) is added to the first parent's bottom-right corner, (840, 260).
    ExpectVec(r->position(), {885, 315, 0});
}

TEST_F(RectTest, SiblingIndexAndRightAxis) {
    engine::Node* a = MakeRect(parent, "A", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {1, 1});
    engine::Node* b = MakeRect(parent, "B", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {1, 1});
    a->GetComponent<Rect>()->SetAsLastSibling();
    // Siblings count from 0, so with two children the last place is 1. Moving B there next pushes
    // A back to 0.
    EXPECT_EQ(a->GetComponent<Rect>()->GetSiblingIndex(), 1);
    b->GetComponent<Rect>()->SetSiblingIndex(1);
    EXPECT_EQ(b->GetComponent<Rect>()->GetSiblingIndex(), 1);
    Rect* r = a->GetComponent<Rect>();
    // Writing the axis turns the node so that its local x points that way, here straight down.
    r->set_right({0, -1, 0});
    ExpectVec(r->right(), {0, -1, 0});
}

TEST_F(RectTest, SettersRefuseValuesThatAreNotFinite) {
    Rect* r = parent->GetComponent<Rect>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(r->set_anchoredPosition({nan, 0}), engine::ArgumentException);
    EXPECT_THROW(r->set_sizeDelta({0, INFINITY}), engine::ArgumentException);
    EXPECT_THROW(r->set_position({0, nan, 0}), engine::ArgumentException);
    // A refused value must leave the old one in place, so the check has to come before the store.
    EXPECT_EQ(r->sizeDelta(), Vector2(400, 200));
}

struct AuthoredCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, pos, size;
    const char* error;  // start of the message, "" when valid
};

// Built on the plain test class without the UI fixture, because the check is static and needs no
// scene.
class RectAuthored : public ::testing::TestWithParam<AuthoredCase> {};

TEST_P(RectAuthored, ChecksValues) {
    const AuthoredCase& c = GetParam();
    if (std::string(c.error).empty()) {
        EXPECT_NO_THROW(Rect::CheckAuthored(c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size));
        return;
    }
    // Caught by hand so that the message can be compared as well as the type.
    try {
        Rect::CheckAuthored(c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size);
        FAIL() << "accepted";
    } catch (const engine::ArgumentException& e) {
        // Searching backwards from position 0 can match just at the start, so this tests for a
        // prefix and leaves the rest of the message free.
        EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
}

// Anchors must lie between 0 and 1, with the minimum not above the maximum, while positions and
// sizes may be negative within limits. The expected texts name the field, the axis and the
// offending value, so an author can find it in the data.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectAuthored,
    ::testing::Values(
        AuthoredCase{"valid", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, 3}, {-20, 5}, ""},
        AuthoredCase{"anchor_above_one", {0, 0}, {1.5f, 1}, {0.5f, 0.5f}, {}, {}, "anchorMax.x is 1.5"},
        AuthoredCase{"anchor_below_zero", {0, -0.1f}, {1, 1}, {0.5f, 0.5f}, {}, {}, "anchorMin.y is -0.1"},
        AuthoredCase{"min_above_max", {0.8f, 0}, {0.2f, 1}, {0.5f, 0.5f}, {}, {}, "anchorMin.x (0.8)"},
        AuthoredCase{"huge_position", {0, 0}, {0, 0}, {0, 0}, {2e6f, 0}, {}, "pos.x is 2000000"},
        AuthoredCase{"nan_size", {0, 0}, {0, 0}, {0, 0}, {}, {0, NAN}, "size.y is NaN"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
