// Boxing the values the simulation boxes on its paths, and reading an object reference through an
// accessor of another class (a Class<LogicUnit>.Ref bound to an accessor of heroes). "before" is
// std::any, whose small buffer holds 8 bytes, with the 56-byte object box the references used to
// pass; "after" the boxed value and object handle of this library. Heap allocations are counted.
#include <benchmark/benchmark.h>

#include <any>
#include <string>

#include "bench_support.h"
#include "engine/vector3.h"
#include "variables/value_sources.h"

namespace {

class Unit : public IVariableTable {
public:
    std::string name() const override { return "unit"; }
    NumericModTable* modTable() override { return nullptr; }
};
class Hero : public Unit {
public:
    Hero* self = this;
};

class HeroSelf final : public Variable<Hero*> {
public:
    Hero* GetValue(IVariableTable* table) const override { return variables::As<Hero>(table)->self; }
    std::string variableName() const override { return "self"; }
    std::type_index variableTableType() const override { return typeid(Hero); }
};

// The box references used to travel in: the pointer, its type key and its casting anchors.
struct LegacyObjectBox {
    void* ptr = nullptr;
    const void* key = nullptr;
    const std::type_info* type = nullptr;
    IVariableExporter* exporter = nullptr;
    engine::Object* engineObject = nullptr;
    const void* identity = nullptr;
    void (*rethrow)(void*) = nullptr;
};

template <class Box, class T>
void BoxValue(benchmark::State& state, const T& value) {
    const std::size_t since = benchsupport::Allocations();
    for (auto _ : state) {
        Box box(value);
        benchmark::DoNotOptimize(box);
    }
    benchsupport::ReportAllocations(state, since);
}

void BoxVector3Before(benchmark::State& state) {
    BoxValue<std::any>(state, engine::Vector3(1, 2, 3));
}
void BoxVector3After(benchmark::State& state) {
    BoxValue<variables::object>(state, engine::Vector3(1, 2, 3));
}
// A state name short enough for the text's own inline buffer: only the box can allocate.
const std::string kStateName = "Hit_StandBack";
void BoxTextBefore(benchmark::State& state) {
    BoxValue<std::any>(state, kStateName);
}
void BoxTextAfter(benchmark::State& state) {
    BoxValue<variables::object>(state, kStateName);
}
BENCHMARK(BoxVector3Before)->Name("BoxVector3/before");
BENCHMARK(BoxVector3After)->Name("BoxVector3/after");
BENCHMARK(BoxTextBefore)->Name("BoxText/before");
BENCHMARK(BoxTextAfter)->Name("BoxText/after");

void ReferenceReadBefore(benchmark::State& state) {
    Hero hero;
    HeroSelf accessor;
    IVariableTable* t = &hero;
    const std::size_t since = benchsupport::Allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(t);
        Hero* value = accessor.GetValue(t);
        LegacyObjectBox box;
        box.ptr = value;
        box.exporter = value;
        box.identity = value;
        const std::any boxed(box);
        const auto* unboxed = std::any_cast<LegacyObjectBox>(&boxed);
        benchmark::DoNotOptimize(dynamic_cast<Unit*>(unboxed->exporter));
    }
    benchsupport::ReportAllocations(state, since);
}
BENCHMARK(ReferenceReadBefore)->Name("ReferenceRead/before");

void ReferenceReadAfter(benchmark::State& state) {
    Hero hero;
    Class<Unit*>::Ref ref(std::make_shared<HeroSelf>());
    IVariableTable* t = &hero;
    benchmark::DoNotOptimize(ref.GetValue(t));  // the first read converts the class once
    const std::size_t since = benchsupport::Allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(ref.GetValue(t));
    }
    benchsupport::ReportAllocations(state, since);
}
BENCHMARK(ReferenceReadAfter)->Name("ReferenceRead/after");

const bool registered = [] {
    using benchsupport::AddRatio;
    AddRatio({"box a Vector3", "BoxVector3/before", "BoxVector3/after", "VirtualCall"});
    AddRatio({"box a state name", "BoxText/before", "BoxText/after", "VirtualCall"});
    AddRatio({"reference read through a hero accessor", "ReferenceRead/before", "ReferenceRead/after",
              "VirtualCall"});
    return true;
}();

}  // namespace
