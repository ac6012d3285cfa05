/*
 * Holds a label's text and style and turns them into textured quads. Both the size queries and
 * Populate go through Layout(context), which copies the style into a TextSettings and calls
 * LayOutText, so measured and drawn text follow the same rules. Nothing is cached: each query lays
 * the text out again.
 */
#include "engine/ui/text.h"

#include <algorithm>

#include "engine/exception.h"
#include "engine/ui/asset_field.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect.h"

namespace ui {

void Text::set_fontSize(int size) {
    fontSize_ = std::clamp(size, 1, Font::kMaxPixelSize);
}

TextLayout Text::Layout() const {
    // With no rectangle there is no area to fill, so preferredWidth and preferredHeight come out
    // as 0.
    if (rect() == nullptr) return {};
    return Layout(CurrentContext());
}

TextLayout Text::Layout(const MeshContext& context) const {
    Font* f = font_.get();
    if (f == nullptr) return {};
    TextSettings s;
    s.fontSize = fontSize_;
    s.pixelsPerUnit = context.pixelsPerUnit;
    s.alignment = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.lineSpacing = lineSpacing;
    s.richText = supportRichText;
    s.color = color();
    return LayOutText(text_, *f, s, context.area);
}

void Text::Populate(const MeshContext& context, std::vector<MeshPart>& out) const {
    const TextLayout layout = Layout(context);
    for (const LaidGlyph& g : layout.glyphs) {
        // Glyphs on the same page share one part, so a label using two pages yields two parts.
        auto part = std::find_if(out.begin(), out.end(),
                                 [&](const MeshPart& p) { return p.texture.texture == g.page; });
        if (part == out.end()) {
            out.push_back({{TextureKind::GlyphPage, engine::Ref<Texture>(g.page)}, {}});
            // push_back can reallocate the vector and invalidate iterators, so the new part is
            // looked up afresh.
            part = out.end() - 1;
        }
        const engine::Rect q = g.quad;
        // Corners and uvs list the same four points in the same order; changing one alone would
        // distort the glyph.
        const engine::Vector3 corners[4] = {{q.x, q.y, 0.0f},
                                            {q.x, q.y + q.height, 0.0f},
                                            {q.x + q.width, q.y + q.height, 0.0f},
                                            {q.x + q.width, q.y, 0.0f}};
        const engine::Rect u = g.uv;
        const engine::Vector2 uvs[4] = {
            {u.x, u.y}, {u.x, u.y + u.height}, {u.x + u.width, u.y + u.height}, {u.x + u.width, u.y}};
        AppendQuad(part->vertices, corners, uvs, g.color);
    }
}

void Text::VisitFields(engine::FieldVisitor& v) {
    Graphic::VisitFields(v);
    v.Field("text", text_);
    AssetField(v, "font", font_);
    v.Field("fontSize", fontSize_);
    v.Field("alignment", alignment);
    v.Field("horizontalOverflow", horizontalOverflow);
    v.Field("verticalOverflow", verticalOverflow);
    v.Field("lineSpacing", lineSpacing);
    v.Field("supportRichText", supportRichText);
}

void Text::OnValidate() {
    // VisitFields hands out fontSize_ itself, past the clamp in set_fontSize, so the range is
    // checked here and a bad value throws.
    if (fontSize_ < 1 || fontSize_ > Font::kMaxPixelSize)
        throw engine::ArgumentException("fontSize must lie in 1.." + std::to_string(Font::kMaxPixelSize));
    // The negated form also rejects NaN, for which both comparisons are false.
    if (!(lineSpacing >= 0.0f && lineSpacing <= 100.0f))
        throw engine::ArgumentException("lineSpacing must lie in 0..100");
}

}  // namespace ui
