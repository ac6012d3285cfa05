/*
 * Routes pointer events to what is attached for their kind: code listeners first, then authored
 * bindings. The kind's numeric value indexes both arrays, so an event with neither is not taken.
 */
#include "engine/ui/pointer_bindings.h"

#include "engine/field_visitor.h"

namespace ui {
namespace {

// Must follow the order of PointerEventKind, because fields are stored by index.
const char* const kFieldNames[PointerBindings::kKinds] = {"onPointerDown", "onPointerUp", "onPointerClick",
                                                          "onBeginDrag",   "onDrag",      "onEndDrag"};

}  // namespace

bool PointerBindings::HandlesPointer(PointerEventKind kind) const {
    const auto i = static_cast<std::size_t>(kind);
    return !bindings[i].empty() || !listeners[i].empty();
}

void PointerBindings::Raise(PointerEventKind kind, const PointerEventData& data) {
    const auto i = static_cast<std::size_t>(kind);
    const engine::Ref<PointerBindings> self(this);
    listeners[i].Invoke(data);
    // A listener may destroy this component, which would leave the bindings unreadable.
    if (!self) return;
    BindingArg value;
    value.kind = ArgKind::Pointer;
    value.pointer = &data;
    InvokeBindings(bindings[i], &value);
}

void PointerBindings::VisitFields(engine::FieldVisitor& v) {
    for (int i = 0; i < kKinds; ++i) v.Field(kFieldNames[i], bindings[static_cast<std::size_t>(i)]);
}

}  // namespace ui
