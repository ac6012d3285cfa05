// Bindings per pointer event on a node (drag panels, avatar rotation): it takes exactly the
// events it has bindings or listeners for, so the others bubble on.
#pragma once

#include <array>
#include <vector>

#include "engine/ui/bindings.h"
#include "engine/ui/event.h"
#include "engine/ui/pointer.h"

namespace ui {

class PointerBindings : public PointerHandler {
public:
    static constexpr int kKinds = 6;
    /// Authored as "onPointerDown", "onPointerUp", "onPointerClick", "onBeginDrag", "onDrag",
    /// "onEndDrag"; a method taking a pointer event gets the event.
    std::array<std::vector<Binding>, kKinds> bindings;
    std::array<Event<const PointerEventData&>, kKinds> listeners;

    std::vector<Binding>& of(PointerEventKind kind) { return bindings[static_cast<std::size_t>(kind)]; }
    Event<const PointerEventData&>& on(PointerEventKind kind) {
        return listeners[static_cast<std::size_t>(kind)];
    }

    bool HandlesPointer(PointerEventKind kind) const override;
    void OnPointerDown(const PointerEventData& data) override { Raise(PointerEventKind::Down, data); }
    void OnPointerUp(const PointerEventData& data) override { Raise(PointerEventKind::Up, data); }
    void OnPointerClick(const PointerEventData& data) override { Raise(PointerEventKind::Click, data); }
    void OnBeginDrag(const PointerEventData& data) override { Raise(PointerEventKind::BeginDrag, data); }
    void OnDrag(const PointerEventData& data) override { Raise(PointerEventKind::Drag, data); }
    void OnEndDrag(const PointerEventData& data) override { Raise(PointerEventKind::EndDrag, data); }

    void VisitFields(engine::FieldVisitor& v) override;

private:
    void Raise(PointerEventKind kind, const PointerEventData& data);
};

}  // namespace ui
