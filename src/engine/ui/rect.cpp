/*
 * Computes where a UI rectangle lies in its parent and in the world, and keeps the node's
 * transform in agreement with it. Geometry reads go through Place, which climbs the unbroken chain
 * of parent rectangles and then places each one from its parent's result. The last written local
 * position lets that step tell a transform moved from outside, whose position is taken over, from
 * one that has merely fallen behind its anchors. Setters that shift the anchor reference therefore
 * sync before the change, to absorb such a move under the old values, and again after it.
 */
#include "engine/ui/rect.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/camera.h"
#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/node.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"

namespace ui {
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

// The error text in CheckAuthored spells this limit out, so the two have to change together.
constexpr float kAuthoredLimit = 1e6f;

// Compares exact bits, so the smallest outside move counts as a change, and a NaN equals an
// identical NaN instead of looking changed at each pass.
bool SameBits(Vector3 a, Vector3 b) {
    return std::memcmp(&a, &b, sizeof(Vector3)) == 0;
}

void CheckFinite(const char* name, Vector2 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y))
        throw engine::ArgumentException(std::string(name) + " must be finite");
}

std::string Text(float f) {
    return engine::Format("{0}", f);
}

}  // namespace

Vector2 Rect::anchoredPosition() const {
    Sync();
    return anchored_;
}

// The anchored position is kept, so the node moves with its reference point. In a parent spanning
// -400 to 400, with anchorMax.x and pivot.x at 0.5, taking anchorMin.x from 0.5 to 0 moves the
// reference from 0 to -200 and widens the rectangle by 400.
void Rect::set_anchorMin(Vector2 value) {
    CheckFinite("anchorMin", value);
    Sync();
    anchorMin_ = value;
    Sync();
}

void Rect::set_anchorMax(Vector2 value) {
    CheckFinite("anchorMax", value);
    Sync();
    anchorMax_ = value;
    Sync();
}

void Rect::set_pivot(Vector2 value) {
    CheckFinite("pivot", value);
    Sync();
    pivot_ = value;
    Sync();
}

void Rect::set_anchoredPosition(Vector2 value) {
    CheckFinite("anchoredPosition", value);
    Sync();
    anchored_ = value;
    Sync();
}

// Needs no sync: the size delta does not enter ReferenceIn, so the local position stays as it is.
void Rect::set_sizeDelta(Vector2 value) {
    CheckFinite("sizeDelta", value);
    sizeDelta_ = value;
}

Vector2 Rect::offsetMin() const {
    return anchoredPosition() - Vector2::Scale(sizeDelta_, pivot_);
}

Vector2 Rect::offsetMax() const {
    return anchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

// Moves the lower-left corner and leaves the upper-right one in place. With pivot 0.5, position 0
// and size 100 the offsets are -50 and 50; setting the lower one to -30 gives a change of 20, size
// 80 and position 10, so the upper one is still 10 + 40 = 50.
void Rect::set_offsetMin(Vector2 value) {
    CheckFinite("offsetMin", value);
    const Vector2 change = value - offsetMin();
    sizeDelta_ -= change;
    set_anchoredPosition(anchoredPosition() + Vector2::Scale(change, Vector2::one() - pivot_));
}

// Mirror case of set_offsetMin: the position moves by the pivot's share of the change, which holds
// the lower-left corner still.
void Rect::set_offsetMax(Vector2 value) {
    CheckFinite("offsetMax", value);
    const Vector2 change = value - offsetMax();
    sizeDelta_ += change;
    set_anchoredPosition(anchoredPosition() + Vector2::Scale(change, pivot_));
}

void Rect::SetSizeWithCurrentAnchors(Axis axis, float size) {
    if (!std::isfinite(size)) throw engine::ArgumentException("size must be finite");
    const int i = static_cast<int>(axis);
    const Rect* parent = parentRect();
    const float parentSize = parent != nullptr ? parent->rect().size()[i] : 0.0f;
    // Subtracts the part the anchors already span. For a size of 300 in a parent 800 wide with
    // anchors 0.25 and 0.75, the delta is 300 - 400 = -100. Without a parent rectangle the delta
    // is the size itself.
    sizeDelta_[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
}

// Looks at the direct parent only; a node without a Rect in between breaks the chain.
Rect* Rect::parentRect() const {
    const engine::Node* parent = node().parent();
    return parent != nullptr ? parent->GetComponent<Rect>() : nullptr;
}

Canvas* Rect::drivingCanvas() const {
    Canvas* canvas = GetComponent<Canvas>();
    if (canvas == nullptr || canvas->renderMode != RenderMode::ScreenSpace) return nullptr;
    const engine::Node* parent = node().parent();
    // A screen canvas below another canvas is laid out by its anchors like any other rectangle.
    if (parent != nullptr && Canvas::NearestAbove(*parent) != nullptr) return nullptr;
    return canvas;
}

Rect::Placement Rect::Place() const {
    // Ancestors first (one pass down the chain), so that the transforms above are current for
    // anyone who reads or writes world poses through them.
    const Rect* parent = parentRect();
    if (parent == nullptr) return PlaceUnder(nullptr);
    const Placement above = parent->Place();
    return PlaceUnder(&above);
}

// `above` must be the current placement of parentRect(), or nullptr when there is none. Although
// const, this writes the transform and the mutable pose fields.
Rect::Placement Rect::PlaceUnder(const Placement* above) const {
    const bool parent = above != nullptr;
    engine::Transform& t = node().transform();
    Placement out;
    // A driven rectangle ignores its own anchors, pivot and size delta: it is centred on the
    // screen, unrotated, with the canvas's scale and size. On a 1920 x 1080 screen the centre is
    // (960, 540); with scale 2 and size 960 x 540 the lower-left corner lands at -480 * 2 + 960 =
    // 0 and -270 * 2 + 540 = 0.
    if (const Canvas* canvas = drivingCanvas()) {
        const float s = canvas->scaleFactor();
        const Vector3 centre{engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f, 0.0f};
        if (node().parent() == nullptr) {
            if (!SameBits(t.localPosition(), centre)) t.set_localPosition(centre);
        } else {
            t.set_position(centre);
        }
        t.set_localRotation(Quaternion::identity());
        t.set_localScale({s, s, s});
        // Read back rather than assumed, since under a parent the local position differs from the
        // centre.
        written_ = t.localPosition();
        synced_ = true;
        const Vector2 size = canvas->size();
        out.area = {-0.5f * size.x, -0.5f * size.y, size.x, size.y};
        out.world = Matrix4x4::TRS(centre, Quaternion::identity(), {s, s, s});
        return out;
    }
    const engine::Rect parentArea = parent ? above->area : engine::Rect();
    const Vector2 size = Vector2::Scale(parentArea.size(), anchorMax_ - anchorMin_) + sizeDelta_;
    const Vector2 reference = ReferenceIn(parentArea);
    const Vector3 local = t.localPosition();
    // Someone else moved the transform since the last pass, so its position wins: with the
    // reference at -200, a local x of -150 becomes an anchored x of 50. Before the first sync
    // there is nothing to compare with, and the anchored position wins.
    if (synced_ && !SameBits(local, written_)) anchored_ = Vector2(local.x, local.y) - reference;
    // No field here holds z, so the transform's own value is carried through.
    const Vector3 wanted{reference.x + anchored_.x, reference.y + anchored_.y, local.z};
    if (!SameBits(wanted, local)) t.set_localPosition(wanted);
    written_ = wanted;
    synced_ = true;
    out.area = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    const engine::Node* parentNode = node().parent();
    // A parent node without a Rect still contributes its transform to the world matrix, but no
    // area to anchor in.
    const Matrix4x4 parentWorld = parent                  ? above->world
                                  : parentNode != nullptr ? parentNode->transform().localToWorldMatrix()
                                                          : Matrix4x4::identity();
    out.world = parentWorld * Matrix4x4::TRS(wanted, t.localRotation(), t.localScale());
    return out;
}

engine::Rect Rect::rect() const {
    return Place().area;
}

// The point anchored positions are measured from: the pivot's fraction of the way between the
// anchors. With a parent spanning -400 to 400, anchors 0.25 and 0.75 and pivot 0, it is -400 + 800
// * 0.25 = -200.
Vector2 Rect::ReferenceIn(const engine::Rect& parentArea) const {
    const Vector2 at = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
    return parentArea.position() + Vector2::Scale(parentArea.size(), at);
}

void Rect::Sync() const {
    Place();
}

Matrix4x4 Rect::ParentMatrix() const {
    if (const Rect* parent = parentRect()) return parent->localToWorldMatrix();
    const engine::Node* parent = node().parent();
    return parent != nullptr ? parent->transform().localToWorldMatrix() : Matrix4x4::identity();
}

Matrix4x4 Rect::localToWorldMatrix() const {
    return Place().world;
}

Matrix4x4 Rect::worldToLocalMatrix() const {
    return localToWorldMatrix().inverse();
}

std::array<Vector3, 4> Rect::GetLocalCorners() const {
    const engine::Rect r = rect();
    return {Vector3{r.x, r.y, 0.0f}, Vector3{r.x, r.y + r.height, 0.0f},
            Vector3{r.x + r.width, r.y + r.height, 0.0f}, Vector3{r.x + r.width, r.y, 0.0f}};
}

std::array<Vector3, 4> Rect::GetWorldCorners() const {
    std::array<Vector3, 4> corners = GetLocalCorners();
    const Matrix4x4 m = localToWorldMatrix();
    for (Vector3& c : corners) c = m.MultiplyPoint3x4(c);
    return corners;
}

Vector3 Rect::FractionToLocal(Vector2 fraction) const {
    const engine::Rect r = rect();
    return {r.x + r.width * fraction.x, r.y + r.height * fraction.y, 0.0f};
}

Vector3 Rect::TransformPoint(Vector3 local) const {
    return localToWorldMatrix().MultiplyPoint3x4(local);
}

Vector3 Rect::InverseTransformPoint(Vector3 world) const {
    return worldToLocalMatrix().MultiplyPoint3x4(world);
}

Vector3 Rect::localPosition() const {
    Sync();
    return node().transform().localPosition();
}

Vector3 Rect::position() const {
    // The pivot is the origin of local space.
    return localToWorldMatrix().MultiplyPoint3x4(Vector3::zero());
}

void Rect::set_position(Vector3 world) {
    if (!std::isfinite(world.x) || !std::isfinite(world.y) || !std::isfinite(world.z))
        throw engine::ArgumentException("position must be finite");
    if (drivingCanvas() != nullptr) return;  // placed by its canvas
    Sync();
    const Rect* parent = parentRect();
    const Placement above = parent != nullptr ? parent->Place() : Placement{};
    const Vector3 local = ParentMatrix().inverse().MultiplyPoint3x4(world);
    anchored_ = Vector2(local.x, local.y) - ReferenceIn(parent != nullptr ? above.area : engine::Rect());
    engine::Transform& t = node().transform();
    // Only z goes to the transform here; the last Sync derives x and y from the anchored position.
    t.set_localPosition({t.localPosition().x, t.localPosition().y, local.z});
    // Without this, a changed z would look like an outside move, and Sync would replace the new
    // anchored position with one taken from the old x and y.
    written_ = t.localPosition();
    Sync();
}

Quaternion Rect::rotation() const {
    if (drivingCanvas() != nullptr) return Quaternion::identity();
    return node().transform().rotation();
}

void Rect::set_rotation(Quaternion world) {
    if (drivingCanvas() != nullptr) return;
    // Brings the ancestors' transforms up to date before a world rotation is set beneath them.
    Sync();
    node().transform().set_rotation(world);
    written_ = node().transform().localPosition();
}

Vector3 Rect::right() const {
    return rotation() * Vector3::right();
}

void Rect::set_right(Vector3 direction) {
    set_rotation(Quaternion::FromToRotation(Vector3::right(), direction));
}

int Rect::GetSiblingIndex() const {
    return node().transform().GetSiblingIndex();
}

void Rect::SetSiblingIndex(int index) {
    node().transform().SetSiblingIndex(index);
}

void Rect::SetAsFirstSibling() {
    node().transform().SetAsFirstSibling();
}

void Rect::SetAsLastSibling() {
    node().transform().SetAsLastSibling();
}

// Stricter than the setters, which accept any finite value. The pivot may lie outside 0..1, and
// equal anchors are allowed.
void Rect::CheckAuthored(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 pos, Vector2 size) {
    const char* axes[] = {"x", "y"};
    auto bounded = [&](const char* name, Vector2 v) {
        for (int i = 0; i < 2; ++i)
            if (!std::isfinite(v[i]) || std::fabs(v[i]) > kAuthoredLimit)
                throw engine::ArgumentException(std::string(name) + "." + axes[i] + " is " + Text(v[i]) +
                                                ", outside -1e6..1e6");
    };
    auto anchor = [&](const char* name, Vector2 v) {
        for (int i = 0; i < 2; ++i)
            if (!(v[i] >= 0.0f && v[i] <= 1.0f))
                throw engine::ArgumentException(std::string(name) + "." + axes[i] + " is " + Text(v[i]) +
                                                ", outside 0..1");
    };
    anchor("anchorMin", anchorMin);
    anchor("anchorMax", anchorMax);
    for (int i = 0; i < 2; ++i)
        if (anchorMin[i] > anchorMax[i])
            throw engine::ArgumentException(std::string("anchorMin.") + axes[i] + " (" + Text(anchorMin[i]) +
                                            ") is above anchorMax." + axes[i] + " (" + Text(anchorMax[i]) +
                                            ")");
    bounded("pivot", pivot);
    bounded("pos", pos);
    bounded("size", size);
}

void Rect::VisitFields(engine::FieldVisitor& v) {
    // Takes over a direct transform write first, so that the stored position is the current one.
    if (!v.reading()) Sync();
    v.Field("anchorMin", anchorMin_);
    v.Field("anchorMax", anchorMax_);
    v.Field("pivot", pivot_);
    v.Field("pos", anchored_);
    v.Field("size", sizeDelta_);
    // Makes the loaded position win at the next sync; otherwise an outside move not yet taken over
    // would overwrite it.
    if (v.reading()) synced_ = false;
}

void Rect::OnValidate() {
    CheckAuthored(anchorMin_, anchorMax_, pivot_, anchored_, sizeDelta_);
}

}  // namespace ui
