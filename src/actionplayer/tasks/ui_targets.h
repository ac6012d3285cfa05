// What the interface tasks need of interface components, and nothing more: colour and alpha of a
// graphic, alpha of a group, the text of a label, the sprite and fill of an image, the texture of a
// raw image, the colour of a line renderer's own material, and a progress bar's progress. The
// enabled flag is the component's own. The battle HUD's components implement these; the interface
// layer's own controls (which this layer cannot name) are reached through the adapters it installs.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/color.h"

namespace engine {
class Component;
class Object;
}  // namespace engine

namespace ActionPlayer {

class IUIGraphic {
public:
    virtual ~IUIGraphic() = default;
    virtual engine::Color color() const = 0;
    virtual void set_color(engine::Color value) = 0;
};

class IUICanvasGroup {
public:
    virtual ~IUICanvasGroup() = default;
    virtual float alpha() const = 0;
    virtual void set_alpha(float value) = 0;
};

class IUIText {
public:
    virtual ~IUIText() = default;
    virtual void set_text(const std::string& value) = 0;
};

class IUIImage {
public:
    virtual ~IUIImage() = default;
    virtual void set_sprite(engine::Object* sprite) = 0;
    virtual void set_fillAmount(float value) = 0;
};

class IUIRawImage {
public:
    virtual ~IUIRawImage() = default;
    virtual void set_texture(engine::Object* texture) = 0;
};

class IUILineRenderer {
public:
    virtual ~IUILineRenderer() = default;
    /// The colour of the renderer's own material instance.
    virtual void set_materialColor(engine::Color value) = 0;
};

/// A progress read-out of the battle HUD.
class IUIProgressBar {
public:
    virtual ~IUIProgressBar() = default;
    virtual void set_progress(float value) = 0;
};

/// A view of a component as `Target` for the length of one write, for components that do not
/// implement it themselves; installed by the interface layer, empty by default. Answers nullptr for
/// a component that is not of a kind it adapts.
template <class Target>
struct UIAdapter {
    using Adapt = std::function<std::unique_ptr<Target>(engine::Component&)>;
    /// A function-local store, so that an adapter installed during static initialisation is not
    /// reset by a later-constructed global.
    static Adapt& adapt() {
        static Adapt store;
        return store;
    }
};

}  // namespace ActionPlayer
