/*
 * Turns the canvases' graphics into draw lists that are ready to render. Resolve walks canvases
 * and their graphics in draw order, moves each mesh part into world space, fades it, drops it if
 * it lies outside its clip and stores the rest. The result stays in one shared state, which Last
 * reads and a runtime reset clears.
 */
#include "engine/ui/resolver.h"

#include "engine/detail/runtime.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_order.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"

namespace ui {
namespace {

struct State {
    std::vector<DrawList> last;
    bool installed = false;
};

State& Shared() {
    static State state;
    // A static initialiser runs once, so the reset handler is added a single time however often
    // Shared is called.
    static const bool registered = [] {
        engine::detail::ResetHandlers().push_back([] {
            state.last.clear();
            state.installed = false;  // the loop's hooks are gone
        });
        return true;
    }();
    (void)registered;
    return state;
}

// Tests the bounding box of the vertices, which must not be empty. Touching edges do not overlap:
// a quad from x 100 to 150 is culled by a clip ending at 100.
bool Overlaps(const engine::Rect& clip, const std::vector<UiVertex>& vertices) {
    float x0 = vertices.front().position.x, x1 = x0, y0 = vertices.front().position.y, y1 = y0;
    for (const UiVertex& v : vertices) {
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y);
        y1 = std::max(y1, v.position.y);
    }
    return x1 > clip.xMin() && x0 < clip.xMax() && y1 > clip.yMin() && y0 < clip.yMax();
}

}  // namespace

const std::vector<DrawList>& Resolver::Resolve() {
    std::vector<DrawList> lists;
    for (Canvas* canvas : CanvasesInDrawOrder()) {
        DrawList list;
        list.canvas = canvas;
        list.sortingOrder = canvas->effectiveSortingOrder();
        list.worldSpace = canvas->effectiveRenderMode() == RenderMode::WorldSpace;
        for (const CanvasGraphic& entry : GraphicsInDrawOrder(*canvas)) {
            Graphic& graphic = *entry.graphic;
            const engine::Matrix4x4& toWorld = entry.context.world;
            const float alpha = entry.alpha;
            for (MeshPart& part : graphic.BuildMesh(entry.context)) {
                if (part.vertices.empty()) continue;
                for (UiVertex& v : part.vertices) {
                    v.position = toWorld.MultiplyPoint3x4(v.position);
                    v.color.a *= alpha;
                }
                // Has to follow the move to world space, because the clip is compared with the
                // moved positions. A part that is only partly outside is kept whole and carries
                // its clip rectangle along.
                if (entry.clipped && !Overlaps(entry.clip, part.vertices)) continue;  // culled
                DrawItem item;
                item.graphic = &graphic;
                item.texture = part.texture;
                item.material = graphic.material;
                item.customMaterial = graphic.customMaterial;
                item.vertices = std::move(part.vertices);
                item.clipped = entry.clipped;
                item.clipRect = entry.clip;
                list.items.push_back(std::move(item));
            }
        }
        // A canvas with nothing to draw still gets a list.
        lists.push_back(std::move(list));
    }
    // Replaced only once complete; references returned earlier now see the new lists.
    Shared().last = std::move(lists);
    return Shared().last;
}

const std::vector<DrawList>& Resolver::Last() {
    return Shared().last;
}

void Resolver::Install() {
    State& s = Shared();
    // A second hook would resolve everything twice per frame.
    if (s.installed) return;
    s.installed = true;
    engine::PlayerLoop::AddHook(engine::PlayerLoopPhase::Render, [] { Resolve(); });
}

}  // namespace ui
