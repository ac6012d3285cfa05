// Cost of one variable read through an accessor, at table depths 0, 1 and 4 below the declaring
// class and on the global singleton table, against one virtual call and a hashed string map over
// the same variable names. "before" is the conversion the accessors used to make on every read (an
// exact-type test, else a dynamic_cast; the singleton through a handle's registry lookup), "after"
// the accessors as they are generated now.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "bench_support.h"
#include "engine/exception.h"
#include "engine/ref.h"
#include "variables/game_vt.h"
#include "variables/value_sources.h"
#include "variables/variable_catalog.h"
#include "variables/variable_index.h"

namespace {

// A unit-like hierarchy: the declaring class is a behaviour that is also a table, a hit target and
// an event source, and the hero four classes below it.
class Behaviour {
public:
    virtual ~Behaviour() = default;
    virtual void LogicUpdate() {}
    int id = 0;
};
class HitTarget {
public:
    virtual ~HitTarget() = default;
    virtual float radius() const { return 0.5f; }
};
class EventSource {
public:
    virtual ~EventSource() = default;
    virtual int dispatcher() { return 0; }
};
class Unit : public Behaviour, public IVariableTable, public HitTarget, public EventSource {
public:
    std::string name() const override { return "unit"; }
    NumericModTable* modTable() override { return nullptr; }
    std::int32_t hp = 3;
};
class ActorLike : public Unit {};
class PlayerLike : public ActorLike {};
class ShooterLike : public PlayerLike {};
class HeroLike : public ShooterLike {};

// The conversion accessors made before the cast cache: pointer test of the exact type, else an
// out-of-line dynamic_cast.
template <class X>
[[gnu::noinline, gnu::cold]] X* LegacyConverted(IVariableTable* table) {
    if (table != nullptr) {
        if (X* x = dynamic_cast<X*>(table)) return x;
    }
    throw engine::NullReferenceException();
}
template <class X>
[[gnu::always_inline]] inline X* LegacyAs(IVariableTable* table) {
    if (table != nullptr && &typeid(*table) == &typeid(X)) [[likely]]
        return static_cast<X*>(table);
    return LegacyConverted<X>(table);
}

// Both accessors have the shape the generator emits for a field of an instance table.
class LegacyHp final : public Variable<std::int32_t> {
public:
    std::int32_t GetValue(IVariableTable* table) const override { return LegacyAs<Unit>(table)->hp; }
    std::string variableName() const override { return "hp"; }
    std::type_index variableTableType() const override { return typeid(Unit); }
};
class CachedHp final : public Variable<std::int32_t> {
public:
    std::int32_t GetValue(IVariableTable* table) const override { return variables::As<Unit>(table)->hp; }
    std::string variableName() const override { return "hp"; }
    std::type_index variableTableType() const override { return typeid(Unit); }
};

// The singleton accessor as it was: the current table through its handle.
class LegacyTeam1Score final : public Variable<float> {
public:
    explicit LegacyTeam1Score(engine::Ref<GameVT> table) : table_(table) {}
    float GetValue(IVariableTable*) const override {
        return variables::AsInstance<GameVT>(Instance())->team1Score;
    }
    std::string variableName() const override { return "team1Score"; }
    std::type_index variableTableType() const override { return typeid(GameVT); }

private:
    [[gnu::noinline]] GameVT* Instance() const {
        if (GameVT* current = table_.get()) return current;
        return GameVT::instance();
    }
    engine::Ref<GameVT> table_;
};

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

void VirtualCall(benchmark::State& state) {
    const Getter* g = MakeGetter(false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(g);
        benchmark::DoNotOptimize(g->Get());
    }
}
BENCHMARK(VirtualCall);

// The names of a unit's variables, as a lookup by name would hold them.
void StringMap(benchmark::State& state) {
    const char* names[] = {"ActorName",
                           "hp",
                           "maxHp",
                           "Physics_CollideBorder",
                           "Physics_CollideCliff",
                           "Physics_CollideWall",
                           "Physics_CollideWallThin",
                           "Physics_CollideEnemyActor",
                           "Physics_CollideEnemyBullet",
                           "Physics_LinearVelocity",
                           "Physics_Position",
                           "colliderCenter",
                           "Physics_Rotation",
                           "BirthTime",
                           "LiveTime",
                           "hpScale",
                           "GravityScale",
                           "receiveDamageScale",
                           "Physics_Radius",
                           "Physics_Height",
                           "Physics_OnGround",
                           "UnitEnabled",
                           "Physics_RecordContact",
                           "team",
                           "unitType"};
    std::unordered_map<std::string, std::int32_t> map;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(names)); ++i) map[names[i]] = i;
    const std::string key = "receiveDamageScale";
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.at(key));
    }
}
BENCHMARK(StringMap);

template <class Table, class Accessor>
void Read(benchmark::State& state) {
    Table table;
    Struct<std::int32_t>::Ref ref(std::make_shared<Accessor>());
    IVariableTable* t = &table;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(ref.GetValue(t));
    }
}
BENCHMARK(Read<Unit, LegacyHp>)->Name("Read/depth0/before");
BENCHMARK(Read<Unit, CachedHp>)->Name("Read/depth0/after");
BENCHMARK(Read<ActorLike, LegacyHp>)->Name("Read/depth1/before");
BENCHMARK(Read<ActorLike, CachedHp>)->Name("Read/depth1/after");
BENCHMARK(Read<HeroLike, LegacyHp>)->Name("Read/depth4/before");
BENCHMARK(Read<HeroLike, CachedHp>)->Name("Read/depth4/after");

// Tables of four classes in turn, as a tick that updates heroes, bullets and buildings reads them.
template <class Accessor>
void ReadMixed(benchmark::State& state) {
    Unit unit;
    ActorLike actor;
    ShooterLike shooter;
    HeroLike hero;
    IVariableTable* tables[] = {&unit, &actor, &shooter, &hero};
    Struct<std::int32_t>::Ref ref(std::make_shared<Accessor>());
    std::size_t i = 0;
    for (auto _ : state) {
        IVariableTable* t = tables[i++ & 3];
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(ref.GetValue(t));
    }
}
BENCHMARK(ReadMixed<LegacyHp>)->Name("Read/mixed/before");
BENCHMARK(ReadMixed<CachedHp>)->Name("Read/mixed/after");

void SingletonBefore(benchmark::State& state) {
    Struct<float>::Ref ref(std::make_shared<LegacyTeam1Score>(GameVT::instance()));
    for (auto _ : state) benchmark::DoNotOptimize(ref.GetValue(nullptr));
}
BENCHMARK(SingletonBefore)->Name("ReadSingleton/before");

void SingletonAfter(benchmark::State& state) {
    Struct<float>::Ref ref(
        VariableCatalog::Instance().Create(VariableTypeInfo::GetVariableType("GameVT.team1Score")));
    GameVT::instance();
    for (auto _ : state) benchmark::DoNotOptimize(ref.GetValue(nullptr));
}
BENCHMARK(SingletonAfter)->Name("ReadSingleton/after");

const bool registered = [] {
    using benchsupport::AddRatio;
    AddRatio({"read at depth 0", "Read/depth0/before", "Read/depth0/after", "VirtualCall"});
    AddRatio({"read at depth 1", "Read/depth1/before", "Read/depth1/after", "VirtualCall"});
    AddRatio({"read at depth 4 (a hero under the unit)", "Read/depth4/before", "Read/depth4/after",
              "VirtualCall"});
    AddRatio({"read on four table classes in turn", "Read/mixed/before", "Read/mixed/after", "VirtualCall"});
    AddRatio({"singleton read (GameVT)", "ReadSingleton/before", "ReadSingleton/after", "VirtualCall"});
    AddRatio({"hashed string map", "", "StringMap", "VirtualCall"});
    AddRatio({"string map over a depth-4 read", "", "StringMap", "Read/depth4/after"});
    return true;
}();

}  // namespace
