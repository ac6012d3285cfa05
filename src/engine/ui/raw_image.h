// A whole texture (a picture, a render texture, a minimap) stretched over its rectangle.
#pragma once

#include "engine/ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/texture.h"

namespace ui {

class RawImage : public Graphic {
public:
    Texture* texture() const { return texture_.get(); }
    void set_texture(Texture* texture) { texture_ = texture; }
    /// The rectangle takes the texture's size in pixels (nothing without a texture).
    void SetNativeSize();

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Populate(const MeshContext& context, std::vector<MeshPart>& out) const override;

private:
    engine::Ref<Texture> texture_;
};

}  // namespace ui
