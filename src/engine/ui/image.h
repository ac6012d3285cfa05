// A sprite (or plain colour) in its rectangle: simple, nine-slice or filled (horizontal,
// vertical, radial around a corner, an edge or the centre) by an amount.
#pragma once

#include "engine/field_visitor.h"
#include "engine/ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace ui {

enum class ImageType { Simple, Sliced, Filled };
FRAY_ENUM(ImageType, {ImageType::Simple, "Simple"}, {ImageType::Sliced, "Sliced"},
          {ImageType::Filled, "Filled"});
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
FRAY_ENUM(FillMethod, {FillMethod::Horizontal, "Horizontal"}, {FillMethod::Vertical, "Vertical"},
          {FillMethod::Radial90, "Radial90"}, {FillMethod::Radial180, "Radial180"},
          {FillMethod::Radial360, "Radial360"});

/// Fill origins by method: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial90 0
/// bottom-left, 1 top-left, 2 top-right, 3 bottom-right; Radial180 0 bottom, 1 left, 2 top,
/// 3 right; Radial360 0 bottom, 1 right, 2 top, 3 left.
int FillOriginCount(FillMethod method);

class Image : public Graphic {
public:
    Sprite* sprite() const { return sprite_.get(); }
    void set_sprite(Sprite* sprite) { sprite_ = sprite; }
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    bool fillClockwise = true;
    int fillOrigin() const { return fillOrigin_; }
    /// Clamped to the method's origins.
    void set_fillOrigin(int origin);
    float fillAmount() const { return fillAmount_; }
    /// Clamped to 0..1; NaN becomes 0.
    void set_fillAmount(float amount);

    /// The rectangle takes the sprite's size in pixels (nothing without a sprite).
    void SetNativeSize();

    void VisitFields(engine::FieldVisitor& v) override;
    void OnValidate() override;

protected:
    void Populate(const MeshContext& context, std::vector<MeshPart>& out) const override;

private:
    engine::Ref<Sprite> sprite_;
    int fillOrigin_ = 0;
    float fillAmount_ = 1.0f;
};

}  // namespace ui
