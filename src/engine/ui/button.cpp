/*
 * Tracks whether a control is pressed and may be used, and turns clicks on a button into calls to
 * its code listeners, then its authored bindings.
 */
#include "engine/ui/button.h"

#include "engine/field_visitor.h"
#include "engine/node.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/resolver.h"

namespace ui {

bool Selectable::IsInteractable() const {
    return interactable && GroupsInteractable(node());
}

bool Selectable::HandlesPointer(PointerEventKind kind) const {
    return kind == PointerEventKind::Down || kind == PointerEventKind::Up || kind == PointerEventKind::Click;
}

// Assigns either way, so pressing a non-interactable control also clears an old press.
void Selectable::OnPointerDown(const PointerEventData&) {
    pressed_ = IsInteractable();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
}

void Selectable::OnEnable() {
    Resolver::Install();
}

// A control disabled while held must not come back looking pressed.
void Selectable::OnDisable() {
    pressed_ = false;
}

void Selectable::VisitFields(engine::FieldVisitor& v) {
    v.Field("interactable", interactable);
}

void Button::Click() {
    // A listener may destroy this button, so the reference is tested before the member list is
    // touched.
    const engine::Ref<Button> self(this);
    onClick.Invoke();
    if (self) InvokeBindings(clickBindings);
}

// Only pointer clicks check interactability; calling Click() directly skips it.
void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) Click();
}

void Button::VisitFields(engine::FieldVisitor& v) {
    Selectable::VisitFields(v);
    v.Field("onClick", clickBindings);
}

}  // namespace ui
