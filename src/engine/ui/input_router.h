// The UI's input: raw pointer input (from the platform layer or ui::TestPointer) is queued and
// routed in the frame's input step, before the updates. Per pointer id it keeps the press
// position, the position, the nodes that took the press and the drag, and whether it drags:
//  - press: Down (bubbling from the hit graphic);
//  - a move at least the drag threshold (pixels) from the press position: BeginDrag, then Drag in
//    the same step; later moves: Drag. When the drag goes to another node than the press, the
//    pressed node gets its Up then and no Click;
//  - release: Up to the pressed node, then Click when the pointer is still over it, then EndDrag
//    when dragging.
// Up, Drag and EndDrag go to the node that took the press or drag wherever the pointer is. A
// handler that is disabled, deactivated or destroyed during a gesture gets nothing more of it.
#pragma once

#include <deque>
#include <map>

#include "engine/node.h"
#include "engine/ref.h"
#include "engine/ui/pointer.h"
#include "engine/vector2.h"

namespace ui {

class Graphic;

class InputRouter {
public:
    static InputRouter& Instance();

    /// Pixels a pointer moves from its press position before a drag begins (default 10).
    float dragThreshold = 10.0f;

    void PointerDown(int pointerId, engine::Vector2 position);
    void PointerMove(int pointerId, engine::Vector2 position);
    void PointerUp(int pointerId, engine::Vector2 position);
    /// Ends every gesture at once: the pressed nodes get Up, dragging ones EndDrag, no Click.
    void CancelAll();

    /// The frame's input step: routes the queued input in order. Call before PlayerLoop::RunFrame.
    void Process();

    /// The graphic that takes a hit at a screen pixel, else nullptr.
    Graphic* HitTest(engine::Vector2 position) const;
    bool IsPointerDown(int pointerId) const { return pointers_.count(pointerId) != 0; }
    bool IsDragging(int pointerId) const;
    /// Forgets all pointers and queued input (PlayerLoop::Reset does it too).
    void Reset();

private:
    enum class RawKind { Down, Move, Up, Cancel };
    struct Raw {
        RawKind kind;
        int pointerId;
        engine::Vector2 position;
    };
    struct Pointer {
        engine::Vector2 pressPosition;
        engine::Vector2 position;
        engine::Ref<Graphic> pressedGraphic;
        engine::Ref<engine::Node> press;  // took Down (or Click)
        engine::Ref<engine::Node> drag;   // takes the drag events
        bool dragging = false;
        bool eligibleForClick = false;
    };
    void Press(int id, engine::Vector2 position);
    void Move(int id, engine::Vector2 position);
    void Release(int id, engine::Vector2 position, bool cancelled);
    void DropStaleTargets(Pointer& p) const;
    PointerEventData Data(int id, const Pointer& p) const;

    std::map<int, Pointer> pointers_;
    std::deque<Raw> queue_;
};

/// The first node from `from` up with a handler of `kind` (enabled, on an active node), else
/// nullptr.
engine::Node* FindHandlerNode(engine::Node* from, PointerEventKind kind);

}  // namespace ui
