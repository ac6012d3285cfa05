/*
 * Turns drawing calls into world-space segments for one process-wide sink, using a colour and
 * matrix kept beside it. DrawWireCube works out its corners in local space and sends the edges
 * through DrawLine, which applies the current matrix and colour. The first access to this state
 * also registers a handler that puts it back to its defaults.
 */
#include "engine/gizmos.h"

#include <utility>

#include "engine/detail/runtime.h"

namespace engine {
namespace {

struct GizmoState {
    Gizmos::Sink sink;
    Color color = Color::white();
    Matrix4x4 matrix = Matrix4x4::identity();
    bool registered = false;
};

GizmoState& State() {
    static GizmoState state;
    // The handler leaves this flag set, so later accesses and resets do not register it again.
    if (!state.registered) {
        state.registered = true;
        // A reset starts a fresh run: no scene view, default colour and placement.
        detail::ResetHandlers().push_back([] {
            GizmoState& s = State();
            s.sink = nullptr;
            s.color = Color::white();
            s.matrix = Matrix4x4::identity();
        });
    }
    return state;
}

}  // namespace

void Gizmos::SetSink(Sink sink) {
    State().sink = std::move(sink);
}

bool Gizmos::active() {
    return static_cast<bool>(State().sink);
}

Color Gizmos::color() {
    return State().color;
}

void Gizmos::set_color(Color color) {
    State().color = color;
}

const Matrix4x4& Gizmos::matrix() {
    return State().matrix;
}

void Gizmos::set_matrix(const Matrix4x4& matrix) {
    State().matrix = matrix;
}

void Gizmos::DrawLine(Vector3 from, Vector3 to) {
    GizmoState& s = State();
    if (!s.sink) return;
    s.sink(GizmoLine{s.matrix.MultiplyPoint3x4(from), s.matrix.MultiplyPoint3x4(to), s.color});
}

void Gizmos::DrawWireCube(Vector3 center, Vector3 size) {
    if (!active()) return;
    const Vector3 h = size * 0.5f;
    Vector3 corner[8];
    // Bits 0, 1 and 2 of the index pick the positive side on x, y and z: corner 5 (binary 101) is
    // +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        corner[i] = center + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    // Edges join corners that differ in one axis bit.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if ((i & bit) == 0) DrawLine(corner[i], corner[i | bit]);
}

}  // namespace engine
