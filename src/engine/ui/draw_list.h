// What the resolve pass hands the renderer: per canvas, in draw order, items of one texture,
// material and clip, with vertices in canvas-world (screen canvases: pixels) carrying uv and a
// colour that already includes the groups' alpha. Quads are six vertices, corners 0 1 2 2 3 0.
#pragma once

#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/rect.h"
#include "engine/ref.h"
#include "engine/vector2.h"
#include "engine/vector3.h"

namespace ui {

class Canvas;
class Graphic;
class Texture;

enum class TextureKind { White, Texture, RenderTexture, GlyphPage };
enum class MaterialKind { Default, Text, Custom };

struct DrawTexture {
    TextureKind kind = TextureKind::White;
    engine::Ref<Texture> texture;
    friend bool operator==(const DrawTexture& a, const DrawTexture& b) {
        return a.kind == b.kind && a.texture == b.texture;
    }
};

struct UiVertex {
    engine::Vector3 position;
    engine::Vector2 uv;
    engine::Color color;
};

struct DrawItem {
    engine::Ref<Graphic> graphic;
    DrawTexture texture;
    MaterialKind material = MaterialKind::Default;
    std::string customMaterial;
    std::vector<UiVertex> vertices;
    /// Clipping by the RectClips above the graphic, in canvas-world.
    bool clipped = false;
    engine::Rect clipRect;
    int stencilLevel = 0;
};

struct DrawList {
    engine::Ref<Canvas> canvas;
    int sortingOrder = 0;
    bool worldSpace = false;
    std::vector<DrawItem> items;
};

/// Appends one quad (corners bottom-left, top-left, top-right, bottom-right) as six vertices.
void AppendQuad(std::vector<UiVertex>& out, const engine::Vector3 (&corners)[4],
                const engine::Vector2 (&uvs)[4], engine::Color color);

}  // namespace ui
