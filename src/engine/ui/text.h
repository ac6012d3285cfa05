// A label: UTF-8 text (read back as written) in a font, size, alignment and overflow, with colour
// tags; drawn as one quad per visible glyph from the font's atlas pages.
#pragma once

#include <string>

#include "engine/ref.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace ui {

class Text : public Graphic {
public:
    Text() { material = MaterialKind::Text; }

    const std::string& text() const { return text_; }
    void set_text(std::string text) { text_ = std::move(text); }
    Font* font() const { return font_.get(); }
    void set_font(Font* font) { font_ = font; }
    int fontSize() const { return fontSize_; }
    /// Clamped to 1..Font::kMaxPixelSize.
    void set_fontSize(int size);
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;
    bool supportRichText = true;

    /// The layout in the current rectangle (empty without a font or a rectangle).
    TextLayout Layout() const;
    TextLayout Layout(const MeshContext& context) const;
    float preferredWidth() const { return Layout().preferredWidth; }
    float preferredHeight() const { return Layout().preferredHeight; }

    void VisitFields(engine::FieldVisitor& v) override;
    void OnValidate() override;

protected:
    void Populate(const MeshContext& context, std::vector<MeshPart>& out) const override;

private:
    std::string text_;
    engine::Ref<Font> font_;
    int fontSize_ = 14;
};

}  // namespace ui
