// Cost of the UI tree on a battle-HUD-sized canvas: the resolve pass (meshes, fills, glyphs, draw
// lists), hit tests, and reading a deep rectangle's world pose.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/resources.h"
#include "engine/ui/asset_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/input_router.h"
#include "engine/ui/rect.h"
#include "engine/ui/resolver.h"
#include "engine/ui/text.h"

namespace {

using engine::Node;

// Adds a node with a sized and placed Rect under the parent and returns it, so calls can nest to
// build a chain of levels.
Node* Child(Node* parent, const std::string& name, engine::Vector2 pos, engine::Vector2 size) {
    Node* n = Node::Create(name, parent);
    auto* r = n->AddComponent<ui::Rect>();
    r->set_sizeDelta(size);
    r->set_anchoredPosition(pos);
    return n;
}

// `panels` panels of eight buttons (an image with a radial fill, an icon and a label each), six
// levels deep, under a scaled screen canvas.
Node* BuildHud(int panels) {
    // Google Benchmark may call a benchmark function several times, and none of them tears its
    // canvas down, so each build starts with a reset.
    engine::PlayerLoop::Reset();
    engine::Screen::SetResolution(2340, 1080);
    Node* root = Node::Create("Canvas");
    root->AddComponent<ui::Rect>();
    root->AddComponent<ui::Canvas>();
    auto* scaler = root->AddComponent<ui::CanvasScaler>();
    scaler->set_uiScaleMode(ui::ScaleMode::ScaleWithScreenSize);
    scaler->set_referenceResolution({1280, 720});
    // The screen and the reference differ in shape: 2340/1280 is about 1.83 but 1080/720 is 1.5,
    // so this weight affects the scale.
    scaler->set_matchWidthOrHeight(1.0f);
    ui::Font* font = ui::AssetStore::LoadFont("UI/Fonts/TestFixed");
    ui::Sprite* sprite = ui::AssetStore::LoadSprite("UI/Test/Digits#3");
    // Panels are 300 wide but only 10 apart, so they overlap heavily: with 16 of them the offsets
    // run from -300 to -150.
    for (int p = 0; p < panels; ++p) {
        Node* panel = Child(root, "Panel", {static_cast<float>(p * 10 - 300), 0}, {300, 300});
        Node* group = Child(Child(panel, "Group", {}, {280, 280}), "Inner", {}, {260, 260});
        for (int b = 0; b < 8; ++b) {
            Node* button = Child(group, "Button", {static_cast<float>(b * 30 - 120), 0}, {28, 28});
            auto* back = button->AddComponent<ui::Image>();
            back->type = ui::ImageType::Filled;
            // Fills run from 0.3 to 0.86 across the eight buttons, so each is partial and no two
            // in a panel match.
            back->set_fillAmount(0.3f + 0.08f * static_cast<float>(b));
            Node* icon = Child(button, "Icon", {}, {20, 20});
            icon->AddComponent<ui::Image>()->set_sprite(sprite);
            // The label hangs from the icon, not the button, which gives the sixth level below the
            // canvas.
            auto* label = Child(icon, "Label", {}, {28, 12})->AddComponent<ui::Text>();
            label->set_font(font);
            label->set_fontSize(10);
            label->set_text("12");
        }
    }
    return root;
}

// Nothing in the tree changes between iterations, so this times repeated passes over an unchanged
// canvas.
void BM_ResolvePass(benchmark::State& state) {
    BuildHud(static_cast<int>(state.range(0)));
    std::size_t items = 0;
    for (auto _ : state) {
        const auto& lists = ui::Resolver::Resolve();
        items = lists.front().items.size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["draw_items"] = static_cast<double>(items);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(items));
}
BENCHMARK(BM_ResolvePass)->Arg(4)->Arg(16);

void BM_HitTest(benchmark::State& state) {
    BuildHud(static_cast<int>(state.range(0)));
    int x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui::InputRouter::Instance().HitTest({static_cast<float>(x % 2340), 540.0f}));
        // 37 shares no factor with 2340, so the probe visits every pixel column along the middle
        // of the screen before it repeats one.
        x += 37;
    }
}
BENCHMARK(BM_HitTest)->Arg(4)->Arg(16);

void BM_DeepRectPosition(benchmark::State& state) {
    Node* root = BuildHud(1);
    // The lookup stays outside the loop so that only the pose read is timed.
    const ui::Rect* deep = root->Find("Panel/Group/Inner/Button/Icon/Label")->GetComponent<ui::Rect>();
    for (auto _ : state) benchmark::DoNotOptimize(deep->position());
}
BENCHMARK(BM_DeepRectPosition);

}  // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a value the caller has already set; the compiled-in path is only the
    // default.
    setenv("FRAY_ASSETS_DIR", FRAY_ASSETS_DIR, 0);
    engine::Debug::SetStderrSink(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    engine::PlayerLoop::Reset();
    return 0;
}
