/*
 * Describes rectangular pieces of textures and keeps them by name in sheets. A sprite checks its
 * rectangle and border once, when it is built, and has no setters, so uv can simply divide by the
 * texture's size. A sheet owns its sprites and hands out plain pointers and references to them.
 */
#include "engine/ui/sprite.h"

#include <cmath>

#include "engine/exception.h"
#include "engine/format.h"

namespace ui {

Sprite::Sprite(Texture& texture, engine::Rect rect, engine::Vector2 pivot, engine::Vector4 border,
               std::string name)
    : UiAsset(std::move(name)), texture_(&texture), rect_(rect), pivot_(pivot), border_(border) {
    const float values[] = {rect.x,  rect.y,   rect.width, rect.height, pivot.x,
                            pivot.y, border.x, border.y,   border.z,    border.w};
    // Comes first because NaN makes the comparisons below false and would slip through them.
    for (float v : values)
        if (!std::isfinite(v)) throw engine::ArgumentException("sprite values must be finite");
    if (rect.width <= 0.0f || rect.height <= 0.0f || rect.x < 0.0f || rect.y < 0.0f ||
        rect.x + rect.width > static_cast<float>(texture.width()) ||
        rect.y + rect.height > static_cast<float>(texture.height()))
        throw engine::ArgumentException(
            engine::Format("sprite rect [{0}, {1}, {2}, {3}] lies outside the {4} x {5} texture", rect.x,
                           rect.y, rect.width, rect.height, texture.width(), texture.height()));
    // Opposite borders may meet but not cross: left 30 and right 34 just fit a width of 64.
    if (border.x < 0.0f || border.y < 0.0f || border.z < 0.0f || border.w < 0.0f ||
        border.x + border.z > rect.width || border.y + border.w > rect.height)
        throw engine::ArgumentException("sprite border must be non-negative and fit inside its rect");
}

// Throws for a texture of zero width or height, as the constructor refuses an empty rectangle.
std::unique_ptr<Sprite> Sprite::WholeTexture(Texture& texture) {
    return std::make_unique<Sprite>(
        texture,
        engine::Rect(0.0f, 0.0f, static_cast<float>(texture.width()), static_cast<float>(texture.height())),
        engine::Vector2{0.5f, 0.5f}, engine::Vector4{}, texture.name());
}

engine::Rect Sprite::uv() const {
    const Texture* t = texture_.get();
    // With the texture gone, the full range stands in. Otherwise a 64 x 64 rectangle at (16, 32)
    // in a 256 x 128 texture gives (0.0625, 0.25, 0.25, 0.5).
    if (t == nullptr) return {0.0f, 0.0f, 1.0f, 1.0f};
    const float w = static_cast<float>(t->width());
    const float h = static_cast<float>(t->height());
    return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

SpriteSheet::SpriteSheet(Texture& texture, std::string name) : UiAsset(std::move(name)), texture_(&texture) {}

Sprite* SpriteSheet::Find(const std::string& name) const {
    auto it = sprites_.find(name);
    return it != sprites_.end() ? it->second.get() : nullptr;
}

Sprite& SpriteSheet::Add(const std::string& name, std::unique_ptr<Sprite> sprite) {
    if (sprites_.count(name) != 0)
        throw engine::ArgumentException("the sheet already has a sprite '" + name + "'");
    // Taken before the move empties the pointer; `sprite` must not be null. The reference stays
    // valid as more sprites are added, since the map stores pointers.
    Sprite& added = *sprite;
    sprites_.emplace(name, std::move(sprite));
    return added;
}

std::vector<std::string> SpriteSheet::names() const {
    std::vector<std::string> out;
    for (const auto& [name, sprite] : sprites_) out.push_back(name);
    return out;
}

}  // namespace ui
