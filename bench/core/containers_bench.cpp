// Container costs: swap-with-last removal against order-keeping erase, id-map churn, indexed-list
// removals and ring-queue traffic.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/collections_extension.h"
#include "core/fixed_queue.h"
#include "core/fixed_size_id_map.h"
#include "core/indexed_list.h"

namespace {

// The loop drains the list, so each iteration needs a new one, built while the clock is paused.
// Counting n items per iteration makes the reported rate one of single removals.
void BM_QuickRemoveAtFront(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int> list(static_cast<std::size_t>(n));
        state.ResumeTiming();
        while (!list.empty()) CollectionsExtension::QuickRemoveAt(list, 0);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_QuickRemoveAtFront)->Arg(64)->Arg(1024);

// Same shape as the benchmark above, so the two rates compare directly. Each erase shifts all the
// elements left behind it: 2,016 moves in total for 64 elements, 523,776 for 1024.
void BM_EraseAtFront(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int> list(static_cast<std::size_t>(n));
        state.ResumeTiming();
        while (!list.empty()) list.erase(list.begin());
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EraseAtFront)->Arg(64)->Arg(1024);

struct Item : IDItem<Item> {
    int m_id = -1;
    int id() const override { return m_id; }
    void set_id(int value) override { m_id = value; }
};

// Steady state of a full map: remove the oldest element, add it back.
void BM_IdMapChurn(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    FixedSizeIDMap<Item> map(n);
    // The map is given the addresses of these elements, so the vector gets its full size here and
    // must not grow later.
    std::vector<Item> items(static_cast<std::size_t>(n));
    for (auto& item : items) map.Add(&item);
    std::size_t next = 0;
    for (auto _ : state) {
        Item& item = items[next];
        map.Remove(&item);
        map.Add(&item);
        next = (next + 1) % items.size();
        benchmark::DoNotOptimize(item.m_id);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdMapChurn)->Arg(256)->Arg(4096);

// The list holds each value from 0 to n - 1 once. Adding the removed value straight back restores
// that, so the next removal finds its value even after the index wraps to 0.
void BM_IndexedListQuickRemoveAdd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    IndexedList<int> list;
    for (int i = 0; i < n; ++i) list.Add(i);
    int next = 0;
    for (auto _ : state) {
        list.QuickRemove(next);
        list.Add(next);
        next = (next + 1) % n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IndexedListQuickRemoveAdd)->Arg(256)->Arg(4096);

void BM_FixedQueueTraffic(benchmark::State& state) {
    FixedQueue<int> queue(64);
    // Half full at the start; each pass puts one in and takes one out, so the count moves between
    // 32 and 33 and the queue never runs full or empty.
    for (int i = 0; i < 32; ++i) queue.Enqueue(i);
    int value = 0;
    for (auto _ : state) {
        queue.Enqueue(value);
        value = queue.Dequeue();
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FixedQueueTraffic);

}  // namespace
