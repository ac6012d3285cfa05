/*
 * Queues raw pointer input and turns it into handler events once per step. Process takes the queue
 * and passes each entry to Press, Move or Release, which keep one Pointer record per id from press
 * to release. HitTest finds the front graphic, FindHandlerNode climbs from it to a node with a
 * fitting handler, and Execute delivers. Handlers may disable nodes, queue input or reset the
 * router while they run, so targets are rechecked and records looked up again, copied or erased
 * around deliveries.
 */
#include "engine/ui/input_router.h"

#include <vector>

#include "engine/detail/runtime.h"
#include "engine/guard.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_order.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"

namespace ui {
namespace {

bool Live(const PointerHandler& h, PointerEventKind kind) {
    // Asked again just before each delivery, since the answer can change between two handlers of
    // one event.
    return h.isActiveAndEnabled() && !h.destroyRequested() && h.HandlesPointer(kind);
}

bool HasHandler(const engine::Node& node, PointerEventKind kind) {
    if (!node.activeInHierarchy() || node.destroyRequested()) return false;
    for (PointerHandler* h : node.GetComponents<PointerHandler>())
        if (Live(*h, kind)) return true;
    return false;
}

// Delivers to every live handler of `kind` on the node; the handler list is taken first, and each
// handler is checked again before its call (an earlier one may have disabled or destroyed it).
void Execute(engine::Ref<engine::Node> target, PointerEventKind kind, const PointerEventData& data) {
    // The target comes in by value: a handler that resets the router destroys the Pointer record
    // the reference was read from.
    engine::Node* node = target.get();
    if (node == nullptr || !HasHandler(*node, kind)) return;
    std::vector<engine::Ref<PointerHandler>> handlers;
    for (PointerHandler* h : node->GetComponents<PointerHandler>())
        if (Live(*h, kind)) handlers.emplace_back(h);
    for (const auto& ref : handlers) {
        PointerHandler* h = ref.get();
        // The reference is empty if the handler is gone; a handler that remains may still have
        // been disabled by the one before it.
        if (h == nullptr || !Live(*h, kind)) continue;
        engine::GuardedCall("a pointer handler", [&] { h->Deliver(kind, data); });
    }
}

}  // namespace

void PointerHandler::Deliver(PointerEventKind kind, const PointerEventData& data) {
    switch (kind) {
        case PointerEventKind::Down:
            OnPointerDown(data);
            break;
        case PointerEventKind::Up:
            OnPointerUp(data);
            break;
        case PointerEventKind::Click:
            OnPointerClick(data);
            break;
        case PointerEventKind::BeginDrag:
            OnBeginDrag(data);
            break;
        case PointerEventKind::Drag:
            OnDrag(data);
            break;
        case PointerEventKind::EndDrag:
            OnEndDrag(data);
            break;
    }
}

engine::Node* FindHandlerNode(engine::Node* from, PointerEventKind kind) {
    // The search includes `from` itself and passes over inactive nodes; a null start, meaning
    // nothing was hit, gives nullptr.
    for (engine::Node* n = from; n != nullptr; n = n->parent())
        if (HasHandler(*n, kind)) return n;
    return nullptr;
}

InputRouter& InputRouter::Instance() {
    static InputRouter router;
    // A static initialiser runs once, so the reset hook is registered a single time, on the first
    // call.
    static const bool registered = [] {
        engine::detail::ResetHandlers().push_back([] { router.Reset(); });
        return true;
    }();
    (void)registered;
    return router;
}

void InputRouter::Reset() {
    pointers_.clear();
    queue_.clear();
    // The threshold is a public setting, so a reset also puts back its default.
    dragThreshold = 10.0f;
}

void InputRouter::PointerDown(int id, engine::Vector2 position) {
    // Nothing is routed here: IsPointerDown and the handlers learn of the press when Process runs.
    queue_.push_back({RawKind::Down, id, position});
}

void InputRouter::PointerMove(int id, engine::Vector2 position) {
    queue_.push_back({RawKind::Move, id, position});
}

void InputRouter::PointerUp(int id, engine::Vector2 position) {
    queue_.push_back({RawKind::Up, id, position});
}

void InputRouter::CancelAll() {
    // Queues a Cancel at each held pointer's last position; the Up and EndDrag events follow when
    // Process reaches it, after input queued earlier.
    for (const auto& [id, p] : pointers_) queue_.push_back({RawKind::Cancel, id, p.position});
}

bool InputRouter::IsDragging(int id) const {
    auto it = pointers_.find(id);
    return it != pointers_.end() && it->second.dragging;
}

void InputRouter::Process() {
    // Runs even when no input is queued, so a target that was disabled between steps is dropped
    // although its pointer did not move.
    for (auto& [id, p] : pointers_) DropStaleTargets(p);
    // Input queued by handlers waits for the next step.
    std::deque<Raw> batch;
    // Swapping also keeps the loop valid, since a handler that appends to queue_ would otherwise
    // change the deque being iterated.
    batch.swap(queue_);
    for (const Raw& raw : batch) {
        switch (raw.kind) {
            case RawKind::Down:
                Press(raw.pointerId, raw.position);
                break;
            case RawKind::Move:
                Move(raw.pointerId, raw.position);
                break;
            case RawKind::Up:
                Release(raw.pointerId, raw.position, false);
                break;
            case RawKind::Cancel:
                Release(raw.pointerId, raw.position, true);
                break;
        }
    }
}

// A target stays as long as it handles any one event of its role, so a node that has just a Click
// handler remains pressed.
void InputRouter::DropStaleTargets(Pointer& p) const {
    // A node whose handlers went away (disabled, deactivated, destroyed) leaves the gesture for
    // good, even if it comes back before the release.
    if (p.press && !HasHandler(*p.press, PointerEventKind::Down) &&
        !HasHandler(*p.press, PointerEventKind::Up) && !HasHandler(*p.press, PointerEventKind::Click))
        p.press.reset();
    if (p.drag && !HasHandler(*p.drag, PointerEventKind::Drag) &&
        !HasHandler(*p.drag, PointerEventKind::BeginDrag) && !HasHandler(*p.drag, PointerEventKind::EndDrag))
        p.drag.reset();
}

// A snapshot: handlers get the gesture as it stood when the event was made, whatever they do to
// the router.
PointerEventData InputRouter::Data(int id, const Pointer& p) const {
    PointerEventData data;
    data.pointerId = id;
    data.position = p.position;
    data.pressPosition = p.pressPosition;
    data.dragging = p.dragging;
    data.pressedGraphic = p.pressedGraphic;
    return data;
}

Graphic* InputRouter::HitTest(engine::Vector2 position) const {
    const std::vector<Canvas*> canvases = CanvasesInDrawOrder();
    // Walks canvases and their graphics from last drawn to first, so the first one to pass the
    // checks is the one in front.
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        if ((*c)->effectiveRenderMode() != RenderMode::ScreenSpace) continue;  // world canvases take no input
        const std::vector<CanvasGraphic> graphics = GraphicsInDrawOrder(**c);
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
            Graphic& graphic = *g->graphic;
            // Graphics that fail a check let the search go on beneath them. One that passes ends
            // it, even without a handler, and events then climb its parents rather than reach what
            // lies behind.
            if (!graphic.raycastTarget) continue;
            if (g->clipped && !(position.x >= g->clip.xMin() && position.x <= g->clip.xMax() &&
                                position.y >= g->clip.yMin() && position.y <= g->clip.yMax()))
                continue;
            if (!g->blocksHits) continue;
            engine::Vector2 local;
            // The hit is tested in the graphic's own space, so rotation and scale are accounted
            // for; a point that cannot be mapped is a miss.
            if (!ScreenToLocal(g->context.world, position, local) ||
                !graphic.HitsLocalPoint(local, g->context.area))
                continue;
            return &graphic;
        }
    }
    return nullptr;
}

void InputRouter::Press(int id, engine::Vector2 position) {
    // A second Down for a held id first ends the old gesture as cancelled: its nodes get Up and,
    // if dragging, EndDrag, but no Click.
    if (pointers_.count(id) != 0) Release(id, pointers_[id].position, true);  // a lost release
    Pointer p;
    p.pressPosition = position;
    p.position = position;
    Graphic* hit = HitTest(position);
    p.pressedGraphic = hit;
    engine::Node* hitNode = hit != nullptr ? &hit->node() : nullptr;
    engine::Node* down = FindHandlerNode(hitNode, PointerEventKind::Down);
    // Down takes precedence: a parent with Down is chosen over a nearer node that has just Click,
    // which counts when no Down handler is found.
    p.press = down != nullptr ? down : FindHandlerNode(hitNode, PointerEventKind::Click);
    engine::Node* drag = FindHandlerNode(hitNode, PointerEventKind::Drag);
    p.drag = drag != nullptr ? drag : FindHandlerNode(hitNode, PointerEventKind::BeginDrag);
    p.eligibleForClick = true;
    // Stored before delivery, so a Down handler already sees the pointer as held, and a reset made
    // there removes it.
    pointers_[id] = p;
    if (down != nullptr) Execute(p.press, PointerEventKind::Down, Data(id, p));
}

void InputRouter::Move(int id, engine::Vector2 position) {
    auto it = pointers_.find(id);
    // Moves of a pointer that is not pressed are ignored; there is no hover.
    if (it == pointers_.end()) return;
    it->second.position = position;
    DropStaleTargets(it->second);
    // Without a drag target the press is left alone, so the pointer may wander any distance and
    // still click if it comes back.
    if (!it->second.drag) return;
    if (!it->second.dragging) {
        Pointer& p = it->second;
        // Compares squares to avoid a root, measured from the press position. With a threshold of
        // 10, an offset of (6, 8) gives 100 and starts the drag, while (6, 7) gives 85 and does
        // not.
        if ((position - p.pressPosition).sqrMagnitude() < dragThreshold * dragThreshold) return;
        p.dragging = true;
        // When one node holds both roles it stays pressed, so its Up comes at release and a Click
        // can still follow the drag.
        if (p.press != p.drag) {
            // The press is copied out and cleared before the delivery, so the record is settled
            // when the handler runs and Release sends no second Up.
            const engine::Ref<engine::Node> pressed = p.press;
            p.press.reset();
            p.eligibleForClick = false;
            Execute(pressed, PointerEventKind::Up, Data(id, p));
        }
        // Handlers may reset the router: look the pointer up again after each delivery.
        if ((it = pointers_.find(id)) == pointers_.end()) return;
        Execute(it->second.drag, PointerEventKind::BeginDrag, Data(id, it->second));
        if ((it = pointers_.find(id)) == pointers_.end()) return;
        // If BeginDrag disabled the target, the reference is cleared here and the Drag below
        // reaches nobody.
        DropStaleTargets(it->second);
    }
    Execute(it->second.drag, PointerEventKind::Drag, Data(id, it->second));
}

void InputRouter::Release(int id, engine::Vector2 position, bool cancelled) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    // Works on a copy and erases the record first, so handlers see the pointer as up and may reset
    // the router or press again.
    Pointer p = it->second;
    pointers_.erase(it);
    p.position = position;
    DropStaleTargets(p);
    // Shared by Up, Click and EndDrag, so `dragging` stays true in all three when a drag is
    // ending.
    const PointerEventData data = Data(id, p);
    Execute(p.press, PointerEventKind::Up, data);
    // An Up handler may have disabled the pressed node; dropping it here also rules out the Click.
    DropStaleTargets(p);
    if (!cancelled && p.eligibleForClick && p.press) {
        // Tested after Up was delivered, so the Click follows the layout as the Up handlers left
        // it.
        Graphic* over = HitTest(position);
        engine::Node* clickNode =
            FindHandlerNode(over != nullptr ? &over->node() : nullptr, PointerEventKind::Click);
        // The nearest Click handler under the pointer must be the pressed node itself; releasing
        // over another one clicks neither.
        if (clickNode != nullptr && clickNode == p.press.get())
            Execute(p.press, PointerEventKind::Click, data);
        DropStaleTargets(p);
    }
    if (p.dragging) Execute(p.drag, PointerEventKind::EndDrag, data);
}

}  // namespace ui
