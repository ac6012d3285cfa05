/*
 * Builds an image's quads and guards its fill settings. Populate picks the texture and uv
 * rectangle, then hands a QuadWriter to one of three paths: a single quad, nine slices, or a fill.
 * Fills work in fractions of the rectangle, and the writer applies the same fractions to the uvs,
 * so a partial fill crops the picture instead of squeezing it. The setters clamp what they are
 * given, while OnValidate throws on field values that are out of range.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/exception.h"
#include "engine/mathf.h"
#include "engine/ui/asset_field.h"
#include "engine/ui/rect.h"

namespace ui {
using engine::Vector2;
using engine::Vector3;

namespace {

// Emits a quad given in fractions of the rectangle (and of the sprite's uv rectangle).
struct QuadWriter {
    engine::Rect area;
    engine::Rect uv;
    engine::Color color;
    // Refers to the vertex list of the part being built, so the writer must be done before that
    // part is moved away.
    std::vector<UiVertex>& out;

    void Fractions(const Vector2 (&f)[4]) const {
        Vector3 corners[4];
        Vector2 uvs[4];
        for (int i = 0; i < 4; ++i) {
            // With x = 10, width = 200 and a fraction of 0.25, the corner lands at 60, and its u
            // lies a quarter of the way across the sprite's uv rectangle.
            corners[i] = {area.x + area.width * f[i].x, area.y + area.height * f[i].y, 0.0f};
            uvs[i] = {uv.x + uv.width * f[i].x, uv.y + uv.height * f[i].y};
        }
        AppendQuad(out, corners, uvs, color);
    }
    // A quad from explicit edges (nine-slice).
    void Edges(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) const {
        const Vector3 corners[4] = {{x0, y0, 0.0f}, {x0, y1, 0.0f}, {x1, y1, 0.0f}, {x1, y0, 0.0f}};
        const Vector2 uvs[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
        AppendQuad(out, corners, uvs, color);
    }
};

Vector2 Turn(Vector2 d, bool clockwise) {
    // A quarter turn with y pointing up: clockwise takes up (0, 1) to right (1, 0),
    // counter-clockwise takes it to left (-1, 0).
    return clockwise ? Vector2(d.y, -d.x) : Vector2(-d.y, d.x);
}

// Distance from c to the unit square's edge along an axis direction.
float Extent(Vector2 c, Vector2 d) {
    // Directions are axis unit vectors, so 0.5 merely tells 1 from 0; what is left at the end is
    // down. From centre (0.5, 0) this gives 0.5 to the right and 1 upwards.
    if (d.x > 0.5f) return 1.0f - c.x;
    if (d.x < -0.5f) return c.x;
    if (d.y > 0.5f) return 1.0f - c.y;
    return c.y;
}

// A radial fill around `centre` (in fractions), sweeping `quadrants` quarter turns from `start`.
// Each quarter is cut in its own unit square, so the angles follow the picture, not its aspect.
void Radial(const QuadWriter& w, Vector2 centre, Vector2 start, bool clockwise, int quadrants, float amount) {
    Vector2 u = start;
    for (int k = 0; k < quadrants; ++k) {
        const Vector2 v = Turn(u, clockwise);
        // The share of this quarter that is filled. An amount of 0.625 over four quarters is 2.5
        // quarters, which gives 1, 1, 0.5 and 0.
        const float part =
            engine::Mathf::Clamp01(amount * static_cast<float>(quadrants) - static_cast<float>(k));
        if (part > 0.0f) {
            // The quarter in its own unit square: x runs along the start direction u, y along the
            // end direction v, and the centre is at (0, 0).
            Vector2 p[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            if (part < 1.0f) {
                const float angle = part * 90.0f * engine::Mathf::Deg2Rad;
                // Up to 45 degrees the cutting ray leaves through the side x = 1. A part of 0.25
                // is 22.5 degrees and cuts at y = 0.414; corners 2 and 3 coincide there, so the
                // second triangle has no area.
                if (part <= 0.5f) {
                    p[2] = {1.0f, std::tan(angle)};
                    p[3] = p[2];
                } else {
                    // Past 45 degrees the ray leaves through y = 1 instead. A part of 0.75 is 67.5
                    // degrees and cuts at x = 0.414, keeping the full corner (1, 1).
                    p[3] = {std::tan(engine::Mathf::PI * 0.5f - angle), 1.0f};
                }
            }
            // Stretches the unit square to the distance from the centre to the edge each way,
            // which is what lets one routine serve corner, edge and middle centres.
            const Vector2 eu = u * Extent(centre, u);
            const Vector2 ev = v * Extent(centre, v);
            Vector2 f[4];
            for (int i = 0; i < 4; ++i) f[i] = centre + eu * p[i].x + ev * p[i].y;
            w.Fractions(f);
        }
        u = v;
    }
}

void Filled(const QuadWriter& w, FillMethod method, int origin, bool clockwise, float amount) {
    // Writes no vertices, so Populate adds no part at all for an empty fill.
    if (amount <= 0.0f) return;
    switch (method) {
        case FillMethod::Horizontal: {
            // Origin 1 anchors the fill at the far end: an amount of 0.3 covers 0.7 to 1.
            const float a = origin == 0 ? 0.0f : 1.0f - amount;
            const float b = origin == 0 ? amount : 1.0f;
            w.Fractions({{a, 0}, {a, 1}, {b, 1}, {b, 0}});
            return;
        }
        case FillMethod::Vertical: {
            const float a = origin == 0 ? 0.0f : 1.0f - amount;
            const float b = origin == 0 ? amount : 1.0f;
            w.Fractions({{0, a}, {0, b}, {1, b}, {1, a}});
            return;
        }
        case FillMethod::Radial90: {
            static const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            const Vector2 c = corners[origin];
            // The two directions that lead from the corner into the rectangle. At the bottom-left
            // corner a clockwise sweep starts up and ends right; a counter-clockwise one starts
            // right and ends up.
            const Vector2 inX{c.x < 0.5f ? 1.0f : -1.0f, 0.0f};
            const Vector2 inY{0.0f, c.y < 0.5f ? 1.0f : -1.0f};
            // Start on the edge that turns onto the other one in the sweep's sense.
            const Vector2 start = Turn(inY, clockwise) == inX ? inY : inX;
            Radial(w, c, start, clockwise, 1, amount);
            return;
        }
        case FillMethod::Radial180: {
            static const Vector2 centres[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            static const Vector2 inward[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
            // The start is the inward direction turned back against the sweep, so the two quarters
            // lie on either side of it. From the bottom, clockwise starts left, passes up and ends
            // right.
            Radial(w, centres[origin], Turn(inward[origin], !clockwise), clockwise, 2, amount);
            return;
        }
        case FillMethod::Radial360: {
            // The sweep starts from the centre towards the origin's edge; clockwise from the
            // bottom, the first quarter is the bottom-left one.
            static const Vector2 starts[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
            Radial(w, {0.5f, 0.5f}, starts[origin], clockwise, 4, amount);
            return;
        }
    }
}

void Sliced(const QuadWriter& w, const Sprite& sprite) {
    // Order is x left, y bottom, z right, w top, in sprite pixels; one pixel counts as one local
    // unit below.
    const engine::Vector4 border = sprite.border();
    const engine::Rect a = w.area;
    const engine::Rect uv = w.uv;
    const engine::Vector2 pixels = sprite.rect().size();
    // Borders larger than the rectangle shrink in proportion.
    const float sx = border.x + border.z > a.width ? a.width / (border.x + border.z) : 1.0f;
    // Each axis shrinks by itself. Borders of 20 and 30 in a length of 40 scale by 0.8 to 16 and
    // 24, which leaves nothing for the middle.
    const float sy = border.y + border.w > a.height ? a.height / (border.y + border.w) : 1.0f;
    const float xs[4] = {a.x, a.x + border.x * sx, a.x + a.width - border.z * sx, a.x + a.width};
    const float ys[4] = {a.y, a.y + border.y * sy, a.y + a.height - border.w * sy, a.y + a.height};
    // The uv cuts use the unscaled borders over the sprite's size, so a shrunken border still
    // shows its whole strip of the picture.
    const float us[4] = {uv.x, uv.x + uv.width * border.x / pixels.x,
                         uv.x + uv.width * (1.0f - border.z / pixels.x), uv.x + uv.width};
    const float vs[4] = {uv.y, uv.y + uv.height * border.y / pixels.y,
                         uv.y + uv.height * (1.0f - border.w / pixels.y), uv.y + uv.height};
    // Cells without width or height are skipped, as happens where a border is zero or the middle
    // has been squeezed out.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                w.Edges(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1]);
}

}  // namespace

int FillOriginCount(FillMethod method) {
    return method == FillMethod::Horizontal || method == FillMethod::Vertical ? 2 : 4;
}

void Image::set_fillOrigin(int origin) {
    // Clamps against the method set at this moment, so choose fillMethod first; for Horizontal an
    // origin of 3 becomes 1.
    fillOrigin_ = std::clamp(origin, 0, FillOriginCount(fillMethod) - 1);
}

void Image::set_fillAmount(float amount) {
    // NaN is tested apart because its comparisons are all false, so a range check cannot be relied
    // on to catch it.
    fillAmount_ = std::isnan(amount) ? 0.0f : engine::Mathf::Clamp01(amount);
}

void Image::SetNativeSize() {
    Rect* r = rect();
    if (sprite_ && r != nullptr) r->set_sizeDelta(sprite_->size());
}

void Image::Populate(const MeshContext& context, std::vector<MeshPart>& out) const {
    MeshPart part;
    const Sprite* sprite = sprite_.get();
    engine::Rect uv{0.0f, 0.0f, 1.0f, 1.0f};
    // Without a sprite or its texture the part keeps its default texture and the full 0..1 uvs.
    if (sprite != nullptr && sprite->texture() != nullptr) {
        part.texture = {TextureKind::Texture, engine::Ref<Texture>(sprite->texture())};
        uv = sprite->uv();
    }
    const QuadWriter writer{context.area, uv, color(), part.vertices};
    // fillMethod is a public field and may have changed since the origin was set, so the origin is
    // clamped again before it indexes the fill tables.
    const int origin = std::clamp(fillOrigin_, 0, FillOriginCount(fillMethod) - 1);
    const engine::Vector4 border = sprite != nullptr ? sprite->border() : engine::Vector4{};
    // A sliced image without borders falls through to the single quad. A true result also implies
    // a sprite, which the Sliced call dereferences.
    const bool hasBorder = border.x > 0.0f || border.y > 0.0f || border.z > 0.0f || border.w > 0.0f;
    if (type == ImageType::Filled)
        Filled(writer, fillMethod, origin, fillClockwise, fillAmount_);
    else if (type == ImageType::Sliced && hasBorder)
        Sliced(writer, *sprite);
    else
        writer.Fractions({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    if (!part.vertices.empty()) out.push_back(std::move(part));
}

void Image::VisitFields(engine::FieldVisitor& v) {
    Graphic::VisitFields(v);
    AssetField(v, "sprite", sprite_);
    v.Field("type", type);
    v.Field("fillMethod", fillMethod);
    // The stored members are visited directly, past the clamping setters; OnValidate holds the
    // matching range checks.
    v.Field("fillOrigin", fillOrigin_);
    v.Field("fillClockwise", fillClockwise);
    v.Field("fillAmount", fillAmount_);
}

void Image::OnValidate() {
    // Written as a negated range test so that NaN fails it too.
    if (!(fillAmount_ >= 0.0f && fillAmount_ <= 1.0f))
        throw engine::ArgumentException("fillAmount must lie in 0..1");
    if (fillOrigin_ < 0 || fillOrigin_ >= FillOriginCount(fillMethod))
        throw engine::ArgumentException("fillOrigin " + std::to_string(fillOrigin_) +
                                        " is not an origin of " +
                                        EnumTable(fillMethod)[static_cast<int>(fillMethod)].name);
}

}  // namespace ui
