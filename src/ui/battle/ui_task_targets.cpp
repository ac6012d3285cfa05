/*
 * Connects the action player's interface tasks to the concrete UI controls. Each view wraps one
 * control by reference and forwards the task's writes to it. InstallUITaskTargets stores one
 * adapter function per target interface, and that function turns a component into the matching
 * view, or into null when the component is another kind of control.
 */
#include "ui/battle/ui_task_targets.h"

#include "actionplayer/tasks/ui_targets.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/line_renderer.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"

namespace hud {

namespace {

using namespace ActionPlayer;

// Holds a plain reference and doesn't own the control, as do the other views here, so a view must
// not be used after its control is destroyed.
class GraphicView : public IUIGraphic {
public:
    explicit GraphicView(ui::Graphic& g) : g_(g) {}
    engine::Color color() const override { return g_.color(); }
    void set_color(engine::Color value) override { g_.set_color(value); }

private:
    ui::Graphic& g_;
};

class GroupView : public IUICanvasGroup {
public:
    explicit GroupView(ui::CanvasGroup& g) : g_(g) {}
    float alpha() const override { return g_.alpha(); }
    void set_alpha(float value) override { g_.set_alpha(value); }

private:
    ui::CanvasGroup& g_;
};

class TextView : public IUIText {
public:
    explicit TextView(ui::Text& t) : t_(t) {}
    void set_text(const std::string& value) override { t_.set_text(value); }

private:
    ui::Text& t_;
};

class ImageView : public IUIImage {
public:
    explicit ImageView(ui::Image& i) : i_(i) {}
    // Something that is no sprite (a texture, none) clears the sprite.
    void set_sprite(engine::Object* sprite) override { i_.set_sprite(dynamic_cast<ui::Sprite*>(sprite)); }
    void set_fillAmount(float value) override { i_.set_fillAmount(value); }

private:
    ui::Image& i_;
};

class RawImageView : public IUIRawImage {
public:
    explicit RawImageView(ui::RawImage& i) : i_(i) {}
    // An object that is not a ui::Texture, a sprite for example, fails the cast and sets a null
    // texture.
    void set_texture(engine::Object* texture) override {
        i_.set_texture(dynamic_cast<ui::Texture*>(texture));
    }

private:
    ui::RawImage& i_;
};

class LineView : public IUILineRenderer {
public:
    explicit LineView(ui::LineRenderer& l) : l_(l) {}
    // Each renderer draws with its own tint, so this is its material's colour.
    void set_materialColor(engine::Color value) override { l_.set_color(value); }

private:
    ui::LineRenderer& l_;
};

template <class Target, class Control, class View>
void Install() {
    // The cast is made at run time on the component passed in, so classes derived from Control
    // match too. Each successful call creates a new view owned by the caller.
    UIAdapter<Target>::adapt() = [](engine::Component& c) -> std::unique_ptr<Target> {
        if (auto* control = dynamic_cast<Control*>(&c)) return std::make_unique<View>(*control);
        return nullptr;
    };
}

}  // namespace

// Has to run before a task asks for a view, since it fills the adapter slots. Running it again
// only stores the same functions.
void InstallUITaskTargets() {
    Install<IUIGraphic, ui::Graphic, GraphicView>();
    Install<IUICanvasGroup, ui::CanvasGroup, GroupView>();
    Install<IUIText, ui::Text, TextView>();
    Install<IUIImage, ui::Image, ImageView>();
    Install<IUIRawImage, ui::RawImage, RawImageView>();
    Install<IUILineRenderer, ui::LineRenderer, LineView>();
}

}  // namespace hud
