// Controls that a pointer works: a button (click), shared by the toggle: interactable (also off
// under a group that is not), and a pressed state that ends when the control is disabled.
#pragma once

#include <vector>

#include "engine/ui/bindings.h"
#include "engine/ui/event.h"
#include "engine/ui/pointer.h"

namespace ui {

class Selectable : public PointerHandler {
public:
    bool interactable = true;
    /// Interactable itself and under no group that is not.
    bool IsInteractable() const;
    /// Between a Down and its Up.
    bool isPressed() const { return pressed_; }

    bool HandlesPointer(PointerEventKind kind) const override;
    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnDisable() override;
    void OnEnable() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    bool pressed_ = false;
};

class Button : public Selectable {
public:
    Event<> onClick;
    /// Authored as "onClick".
    std::vector<Binding> clickBindings;

    /// Raises the click from code: the listeners, then the bindings (whatever the interactable
    /// state, as a call from code is deliberate).
    void Click();

    void OnPointerClick(const PointerEventData& data) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace ui
