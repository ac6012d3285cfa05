/*
 * Tasks that push one value into lists of interface components. Each Do evaluates its source
 * against the variable table before touching an element, then hands the result to ForEachElement,
 * which resolves the references and finds a way to write to each component. Evaluating first means
 * that a source that throws leaves the whole list unwritten. The constructors install constant
 * sources as defaults, and the tasks keep nothing between calls beyond their authored fields.
 */
#include "actionplayer/tasks/ui_tasks.h"

#include <type_traits>

#include "actionplayer/tasks/ui_targets.h"
#include "engine/field_visitor.h"

namespace ActionPlayer {

namespace {

// Wraps a default in a constant source of the Struct family, used here for bool, float and colour;
// ClassConst does the same for strings and object pointers.
template <class T>
ValuePtr<T> Const(T value) {
    return std::make_shared<typename Struct<T>::Const>(std::move(value));
}

template <class T>
ValuePtr<T> ClassConst(T value) {
    return std::make_shared<typename Class<T>::Const>(std::move(value));
}

// Calls apply(element) for every live element that is a Target, or that the installed adapter
// views as one (any component for Target = engine::Component), in list order.
template <class Target, class Apply>
void ForEachElement(const UIElements& elements, Apply&& apply) {
    // The index and size are read afresh on each pass, so an apply that changes the list leaves no
    // stale iterator behind. A component listed twice is written twice.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        engine::Component* component = elements[i].get();
        if (component == nullptr) continue;
        // For engine::Component the cast and the adapter lookup are not even compiled, so the
        // enable tasks accept any live component.
        if constexpr (std::is_same_v<Target, engine::Component>) {
            // The interfaces do not derive from Component, so this cast goes across the object's
            // runtime type. A component that implements Target itself is used directly, even when
            // an adapter is installed.
            apply(*component);
        } else if (auto* target = dynamic_cast<Target*>(component)) {
            // Calling an empty std::function throws, hence the test of adapt before its use.
            apply(*target);
        } else if (const auto& adapt = UIAdapter<Target>::adapt(); adapt) {
            // The view is destroyed as soon as this statement ends, so apply must not keep the
            // reference it gets.
            if (std::unique_ptr<Target> view = adapt(*component)) apply(*view);
        }
    }
}

}  // namespace

SetGraphicEnable::SetGraphicEnable() : enable(Const(false)) {}
void SetGraphicEnable::Do(IVariableTable* variableTable) {
    const bool value = Required(enable, "enable").GetValue(variableTable);
    ForEachElement<engine::Component>(graphics, [value](engine::Component& c) { c.set_enabled(value); });
}
void SetGraphicEnable::VisitFields(engine::FieldVisitor& v) {
    v.Field("enable", enable);
    v.Field("graphics", graphics);
}

SetCanvasEnable::SetCanvasEnable() : enable(Const(false)) {}
void SetCanvasEnable::Do(IVariableTable* variableTable) {
    const bool value = Required(enable, "enable").GetValue(variableTable);
    ForEachElement<engine::Component>(canvas, [value](engine::Component& c) { c.set_enabled(value); });
}
void SetCanvasEnable::VisitFields(engine::FieldVisitor& v) {
    v.Field("enable", enable);
    v.Field("canvas", canvas);
}

SetAlpha::SetAlpha() : alpha(Const(1.0f)) {}
void SetAlpha::Do(IVariableTable* variableTable) {
    const float value = Required(alpha, "alpha").GetValue(variableTable);
    ForEachElement<IUIGraphic>(graphics, [value](IUIGraphic& g) {
        // The interface has no setter for alpha alone, so the colour is read, changed and written
        // back: (0.2, 0.4, 0.6, 1) with value 0.5 becomes (0.2, 0.4, 0.6, 0.5).
        engine::Color c = g.color();
        c.a = value;
        g.set_color(c);
    });
}
void SetAlpha::VisitFields(engine::FieldVisitor& v) {
    v.Field("alpha", alpha);
    v.Field("graphics", graphics);
}

SetCanvasGroupAlpha::SetCanvasGroupAlpha() : alpha(Const(1.0f)) {}
void SetCanvasGroupAlpha::Do(IVariableTable* variableTable) {
    const float value = Required(alpha, "alpha").GetValue(variableTable);
    ForEachElement<IUICanvasGroup>(canvsGroups, [value](IUICanvasGroup& g) { g.set_alpha(value); });
}
void SetCanvasGroupAlpha::VisitFields(engine::FieldVisitor& v) {
    v.Field("alpha", alpha);
    v.Field("canvsGroups", canvsGroups);
}

SetUITextTask::SetUITextTask() : str(ClassConst(std::string())) {}
void SetUITextTask::Do(IVariableTable* variableTable) {
    const std::string value = Required(str, "str").GetValue(variableTable);
    // Capturing by reference avoids a copy of the string and is valid because ForEachElement
    // finishes before value goes out of scope.
    ForEachElement<IUIText>(texts, [&value](IUIText& t) { t.set_text(value); });
}
void SetUITextTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("str", str);
    v.Field("texts", texts);
}

SetUIColorTask::SetUIColorTask() : color(Const(engine::Color::white())) {}
void SetUIColorTask::Do(IVariableTable* variableTable) {
    const engine::Color value = Required(color, "color").GetValue(variableTable);
    // Replaces all four channels, so the alpha of the authored colour also overwrites what
    // SetAlpha wrote earlier.
    ForEachElement<IUIGraphic>(graphics, [value](IUIGraphic& g) { g.set_color(value); });
}
void SetUIColorTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("color", color);
    v.Field("graphics", graphics);
}

SetLineRenderColor::SetLineRenderColor() : color(Const(engine::Color::white())) {}
void SetLineRenderColor::Do(IVariableTable* variableTable) {
    const engine::Color value = Required(color, "color").GetValue(variableTable);
    ForEachElement<IUILineRenderer>(graphics, [value](IUILineRenderer& l) { l.set_materialColor(value); });
}
void SetLineRenderColor::VisitFields(engine::FieldVisitor& v) {
    v.Field("color", color);
    v.Field("graphics", graphics);
}

SetUIProgressTask::SetUIProgressTask() : progress(Const(0.0f)) {}
void SetUIProgressTask::Do(IVariableTable* variableTable) {
    const float value = Required(progress, "progress").GetValue(variableTable);
    // Both lists get the same evaluated number. It is not clamped here: 1.5 is handed on as 1.5.
    ForEachElement<IUIImage>(images, [value](IUIImage& image) { image.set_fillAmount(value); });
    ForEachElement<IUIProgressBar>(progressBars, [value](IUIProgressBar& bar) { bar.set_progress(value); });
}
void SetUIProgressTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("progress", progress);
    v.Field("images", images);
    v.Field("progressBars", progressBars);
}

// The type is spelled out because a bare nullptr would deduce std::nullptr_t instead of an object
// pointer.
SetUISpriteTask::SetUISpriteTask() : sprite(ClassConst<engine::Object*>(nullptr)) {}
void SetUISpriteTask::Do(IVariableTable* variableTable) {
    engine::Object* value = Required(sprite, "sprite").GetValue(variableTable);
    // Only missing elements are skipped; a null sprite is still passed to each image.
    ForEachElement<IUIImage>(images, [value](IUIImage& image) { image.set_sprite(value); });
}
void SetUISpriteTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("sprite", sprite);
    v.Field("images", images);
}

SetTextureTextureTask::SetTextureTextureTask() : texture(ClassConst<engine::Object*>(nullptr)) {}
void SetTextureTextureTask::Do(IVariableTable* variableTable) {
    engine::Object* value = Required(texture, "texture").GetValue(variableTable);
    // As with sprites, a null texture is passed on, not treated as "leave unchanged".
    ForEachElement<IUIRawImage>(rawImages, [value](IUIRawImage& image) { image.set_texture(value); });
}
void SetTextureTextureTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("texture", texture);
    v.Field("rawImages", rawImages);
}

}  // namespace ActionPlayer
