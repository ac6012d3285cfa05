// Cost of one variable read through an accessor, against a direct virtual getter and the keyed and
// indexed containers a name lookup would use.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "variables/dev_tables.h"
#include "variables/value_sources.h"
#include "variables/variable_catalog.h"
#include "variables/variable_index.h"

namespace {

class Getter {
public:
    virtual ~Getter() = default;
    virtual int Get() const = 0;
};
class FieldGetter : public Getter {
public:
    int value = 3;
    int Get() const override { return value; }
};
// A second override keeps the compiler from turning the baseline into a direct call.
class OtherGetter : public FieldGetter {
public:
    int Get() const override { return value + 1; }
};

[[gnu::noinline]] Getter* MakeGetter(bool other) {
    static FieldGetter field;
    static OtherGetter second;
    return other ? static_cast<Getter*>(&second) : &field;
}

std::shared_ptr<Variable<>> Accessor(const char* path) {
    return VariableCatalog::Instance().Create(VariableTypeInfo::GetVariableType(path));
}

void CompareBase(benchmark::State& state) {
    const Getter* g = MakeGetter(state.range(0) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(g);
        benchmark::DoNotOptimize(g->Get());
    }
}
BENCHMARK(CompareBase)->Arg(0);

void GetScriptVariable(benchmark::State& state) {
    TestVTA table;
    table.testField0 = 3;
    Struct<int>::Ref ref(Accessor("TestVTA.testField0"));
    IVariableTable* t = &table;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(ref.GetValue(t));
    }
}
BENCHMARK(GetScriptVariable);

void GetSingletonScriptVariable(benchmark::State& state) {
    TestSingletonVT singleton;
    singleton.testValue = 3;
    Struct<int>::Ref ref(Accessor("TestSingletonVT.testValue"));
    IVariableTable* t = nullptr;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(ref.GetValue(t));
    }
}
BENCHMARK(GetSingletonScriptVariable);

void StringDictGet(benchmark::State& state) {
    std::unordered_map<std::string, int> dict;
    for (int i = 0; i < 16; ++i) dict["testField" + std::to_string(i)] = i;
    const std::string key = "testField3";
    for (auto _ : state) {
        benchmark::DoNotOptimize(dict.at(key));
    }
}
BENCHMARK(StringDictGet);

void IntDictGet(benchmark::State& state) {
    std::unordered_map<int, int> dict;
    for (int i = 0; i < 16; ++i) dict[i * 7919] = i;
    int key = 3 * 7919;
    for (auto _ : state) {
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(dict.at(key));
    }
}
BENCHMARK(IntDictGet);

void TestArrayGet(benchmark::State& state) {
    int array[16] = {};
    array[3] = 3;
    int index = 3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index);
        benchmark::DoNotOptimize(array[index]);
    }
}
BENCHMARK(TestArrayGet);

void TestListGet(benchmark::State& state) {
    std::vector<int> list(16, 3);
    int index = 3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index);
        benchmark::DoNotOptimize(list.at(static_cast<std::size_t>(index)));
    }
}
BENCHMARK(TestListGet);

}  // namespace
