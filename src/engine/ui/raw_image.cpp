/*
 * Draws a texture as a single quad over the graphic's area, tinted with its colour. Positions stay
 * in local space; the resolve pass moves them into the world.
 */
#include "engine/ui/raw_image.h"

#include "engine/ui/asset_field.h"
#include "engine/ui/rect.h"

namespace ui {

void RawImage::SetNativeSize() {
    Rect* r = rect();
    if (texture_ && r != nullptr)
        r->set_sizeDelta({static_cast<float>(texture_->width()), static_cast<float>(texture_->height())});
}

// Without a texture the quad is still emitted, with the part's texture left at its default.
void RawImage::Populate(const MeshContext& context, std::vector<MeshPart>& out) const {
    MeshPart part;
    if (Texture* t = texture_.get())
        part.texture = {t->isRenderTexture ? TextureKind::RenderTexture : TextureKind::Texture,
                        engine::Ref<Texture>(t)};
    const engine::Rect a = context.area;
    const engine::Vector3 corners[4] = {{a.x, a.y, 0.0f},
                                        {a.x, a.y + a.height, 0.0f},
                                        {a.x + a.width, a.y + a.height, 0.0f},
                                        {a.x + a.width, a.y, 0.0f}};
    // Same order as the corners, bottom-left first and then clockwise; changing one list alone
    // would turn or mirror the picture.
    const engine::Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    AppendQuad(part.vertices, corners, uvs, color());
    out.push_back(std::move(part));
}

void RawImage::VisitFields(engine::FieldVisitor& v) {
    Graphic::VisitFields(v);
    AssetField(v, "texture", texture_);
}

}  // namespace ui
