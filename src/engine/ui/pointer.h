// Pointer events and the components that handle them. The input router delivers each event to
// the first node, from the hit graphic up, with an enabled handler for it, and there to every such
// handler on that node. Handlers read the position, the press position and the pointer id (there
// is no delta on purpose).
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/vector2.h"

namespace ui {

class Graphic;

enum class PointerEventKind { Down, Up, Click, BeginDrag, Drag, EndDrag };

struct PointerEventData {
    int pointerId = 0;
    engine::Vector2 position;
    engine::Vector2 pressPosition;
    bool dragging = false;
    /// The graphic under the pointer when it went down.
    engine::Ref<Graphic> pressedGraphic;
};

class PointerHandler : public engine::Component {
public:
    /// Which events this handler takes; an event it does not take bubbles past it.
    virtual bool HandlesPointer(PointerEventKind kind) const = 0;
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}

    /// Calls the handler of `kind`.
    void Deliver(PointerEventKind kind, const PointerEventData& data);
};

}  // namespace ui
