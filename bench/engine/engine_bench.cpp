/*
 * Times the engine's main paths: whole frames, type lookup, handle access, cloning, building and
 * unloading scenes, JSON parsing and text formatting. The first four start from BuildScene, which
 * resets the engine and fills it with Mover nodes, and they reset it again at the end so that no
 * nodes reach the next benchmark. The unload benchmark makes a new scene per iteration, while the
 * JSON ones prepare their input once, before the clock starts.
 */
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/detail/scene_builder.h"
#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/json_parse.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/type_registry.h"

namespace {

// The one component type of these benchmarks. Its Update reads and writes the local position, so a
// frame has a transform change to pay for on each node.
class Mover : public engine::Component {
public:
    float speed = 1.0f;
    engine::Ref<engine::Node> target;
    void Update() override {
        transform().set_localPosition(transform().localPosition() + engine::Vector3(speed, 0, 0));
    }
    // The names passed here are the keys that BM_BuildSceneFromJson writes for a component, so a
    // rename has to be made in both places.
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("speed", speed);
        v.Field("target", target);
    }
};

// The scene JSON below names this type in "$type", so the two strings must stay equal.
FRAY_REGISTER_TYPE(Mover, "Bench.Mover", "");

// `count` nodes in trees of 8 (a root and 7 children), one Mover each.
void BuildScene(int count) {
    engine::PlayerLoop::Reset();
    engine::Time::UseManualClock(true);
    // A count that is no multiple of 8 ends in a smaller tree: 100 gives twelve full trees and a
    // last one of a root and 3 children.
    for (int i = 0; i < count; i += 8) {
        engine::Node* root = engine::Node::Create("root");
        root->AddComponent<Mover>();
        for (int j = 1; j < 8 && i + j < count; ++j)
            engine::Node::Create("child", root)->AddComponent<Mover>();
    }
}

void BM_Frame(benchmark::State& state) {
    engine::Debug::SetStderrSink(false);
    BuildScene(static_cast<int>(state.range(0)));
    // A fixed step of a 60th of a second gives each frame the same delta, whatever the machine's
    // speed.
    for (auto _ : state) engine::PlayerLoop::RunFrame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine::PlayerLoop::Reset();
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(1000)->Arg(10000);

void BM_FindObjectsOfType(benchmark::State& state) {
    BuildScene(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(engine::Object::FindObjectsOfType<Mover>());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine::PlayerLoop::Reset();
}
BENCHMARK(BM_FindObjectsOfType)->Arg(1000)->Arg(10000);

void BM_RefGet(benchmark::State& state) {
    BuildScene(1024);
    std::vector<engine::Ref<Mover>> refs;
    // The handles are collected before the clock starts, so the loop times only get() on 1,024
    // live objects.
    for (Mover* m : engine::Object::FindObjectsOfType<Mover>()) refs.emplace_back(m);
    for (auto _ : state)
        for (auto& r : refs) benchmark::DoNotOptimize(r.get());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(refs.size()));
    engine::PlayerLoop::Reset();
}
BENCHMARK(BM_RefGet);

void BM_Instantiate(benchmark::State& state) {
    BuildScene(8);
    // Eight nodes make exactly one tree, so the first root is the whole scene and each copy counts
    // as 8 items below.
    engine::Node* original = engine::SceneManager::GetActiveScene().GetRootGameObjects()[0];
    for (auto _ : state) {
        engine::Node* copy = engine::Object::Instantiate(*original);
        // Destroying the copy at once keeps the scene at one tree, so later iterations do not slow
        // down; its cost is part of the measured time.
        engine::Object::DestroyImmediate(copy);
    }
    state.SetItemsProcessed(state.iterations() * 8);
    engine::PlayerLoop::Reset();
}
BENCHMARK(BM_Instantiate);

void BM_BuildSceneFromJson(benchmark::State& state) {
    nlohmann::json nodes = nlohmann::json::array();
    // Nodes take the odd ids and components the even ones, so none collide: the first pair is 1
    // and 2, the thousandth 1999 and 2000. Every target refers to id 1, the first node.
    for (int i = 0; i < state.range(0); ++i)
        nodes.push_back(
            {{"name", "n"},
             {"id", 2 * i + 1},
             {"transform", {{"position", {1, 2, 3}}}},
             {"components",
              {{{"$type", "Bench.Mover"}, {"id", 2 * i + 2}, {"speed", 2.5}, {"target", {{"$ref", 1}}}}}}});
    const nlohmann::json data = {{"format", 1}, {"nodes", nodes}};
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::detail::BuildTree(data, "bench.scene.json", nullptr));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildSceneFromJson)->Arg(1000);

// Unloading a scene of N roots (one component each): every root leaves the front of the scene's
// list in turn, so the cost per root stays flat as N grows.
void BM_UnloadScene(benchmark::State& state) {
    engine::Debug::SetStderrSink(false);
    engine::PlayerLoop::Reset();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Unloading uses the scene up, so a new one is filled for each iteration with the clock
        // paused.
        state.PauseTiming();
        engine::Scene& scene = engine::SceneManager::CreateScene("bench");
        for (int i = 0; i < count; ++i) engine::Node::CreateIn(scene, "root")->AddComponent<Mover>();
        state.ResumeTiming();
        engine::SceneManager::UnloadScene(scene);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine::PlayerLoop::Reset();
}
BENCHMARK(BM_UnloadScene)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond);

// Parsing a scene file's text through the engine's parser entry (depth and number checks included).
void BM_ParseSceneText(benchmark::State& state) {
    nlohmann::json nodes = nlohmann::json::array();
    for (int i = 0; i < state.range(0); ++i)
        nodes.push_back({{"name", "n"},
                         {"id", i + 1},
                         {"transform", {{"position", {1, 2, 3}}}},
                         {"components", {{{"$type", "Bench.Mover"}, {"speed", 2.5}}}}});
    // Serialised once, ahead of the loop. The rate is given in bytes of this text, not in nodes.
    const std::string text = nlohmann::json({{"format", 1}, {"nodes", nodes}}).dump();
    for (auto _ : state) benchmark::DoNotOptimize(engine::ParseJson(text, "bench.scene.json"));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseSceneText)->Arg(1000);

// A custom pattern of N zeros: padding is one insertion, so the cost grows with N, not N squared.
void BM_FormatLongPadding(benchmark::State& state) {
    // An argument of 3 would give "{0:000}".
    const std::string format = "{0:" + std::string(static_cast<std::size_t>(state.range(0)), '0') + "}";
    for (auto _ : state) benchmark::DoNotOptimize(engine::Format(format, 42));
    // One item is one zero of the pattern, so a steady item rate across both sizes shows linear
    // cost.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FormatLongPadding)->Arg(10000)->Arg(100000);

// One short line mixing a plain string, optional decimals, fixed decimals and zero padding, with a
// string, a float, a double and an int as arguments.
void BM_Format(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::Format("{0}: {1:0.##} / {2:F2} ({3:00})", "hp", 12.345f, 7.5, 3));
}
BENCHMARK(BM_Format);

}  // namespace

BENCHMARK_MAIN();
