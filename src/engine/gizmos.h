// Editor outline drawing: lines in the current colour, placed by the current matrix, handed to an
// installed sink (the editor's scene view, or a test recorder). Without a sink every call returns
// at once, so outline hooks cost nothing in a player build.
#pragma once

#include <functional>

#include "engine/color.h"
#include "engine/matrix4x4.h"
#include "engine/vector3.h"

namespace engine {

/// One outline segment in world space, with the colour it was drawn in.
struct GizmoLine {
    Vector3 from;
    Vector3 to;
    Color color;
};

class Gizmos {
public:
    using Sink = std::function<void(const GizmoLine&)>;

    /// Installs the receiver of drawn lines; an empty sink switches drawing off.
    static void SetSink(Sink sink);
    /// True while a sink is installed: outline code may skip its own work otherwise.
    static bool active();

    /// Colour of the lines drawn from now on (white at start and after an engine reset).
    static Color color();
    static void set_color(Color color);
    /// Local-to-world placement of the points drawn from now on (identity at start and after a reset).
    static const Matrix4x4& matrix();
    static void set_matrix(const Matrix4x4& matrix);

    static void DrawLine(Vector3 from, Vector3 to);
    /// The twelve edges of the axis-aligned box (in the current matrix) of that centre and size.
    static void DrawWireCube(Vector3 center, Vector3 size);
};

}  // namespace engine
