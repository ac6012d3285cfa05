// A sprite: a rectangle of a texture with a pivot and nine-slice borders; a sprite sheet: the named
// sprites of one texture.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/rect.h"
#include "engine/ref.h"
#include "engine/ui/texture.h"
#include "engine/ui/ui_asset.h"
#include "engine/vector2.h"
#include "engine/vector4.h"

namespace ui {

class Sprite : public UiAsset {
public:
    /// `rect` in texture pixels from the bottom-left; `border` is left, bottom, right, top in pixels.
    /// Throws ArgumentException for a rectangle outside the texture, a negative or oversized border
    /// or values that are not finite.
    Sprite(Texture& texture, engine::Rect rect, engine::Vector2 pivot = {0.5f, 0.5f},
           engine::Vector4 border = {}, std::string name = "Sprite");
    /// The whole texture as one sprite.
    static std::unique_ptr<Sprite> WholeTexture(Texture& texture);

    Texture* texture() const { return texture_.get(); }
    engine::Rect rect() const { return rect_; }
    engine::Vector2 pivot() const { return pivot_; }
    engine::Vector4 border() const { return border_; }
    /// Its native size in canvas units (one pixel per unit).
    engine::Vector2 size() const { return rect_.size(); }
    /// Texture coordinates of the rectangle (0..1, v up).
    engine::Rect uv() const;

private:
    engine::Ref<Texture> texture_;
    engine::Rect rect_;
    engine::Vector2 pivot_;
    engine::Vector4 border_;
};

class SpriteSheet : public UiAsset {
public:
    explicit SpriteSheet(Texture& texture, std::string name = "SpriteSheet");
    Texture* texture() const { return texture_.get(); }
    /// nullptr when the sheet has no sprite of that name.
    Sprite* Find(const std::string& name) const;
    /// Adds a sprite; a second sprite of the same name throws ArgumentException.
    Sprite& Add(const std::string& name, std::unique_ptr<Sprite> sprite);
    /// Sprite names in name order.
    std::vector<std::string> names() const;

private:
    engine::Ref<Texture> texture_;
    std::map<std::string, std::unique_ptr<Sprite>> sprites_;
};

}  // namespace ui
