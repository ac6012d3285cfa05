#!/usr/bin/env bash
# The physics layer's cost over raw Box2D, before and after a change, in one run: builds the
# benchmark of a base revision (with this tree's benchmark sources, so both sides measure the
# same scenes) and of this tree, runs the two in turn for a number of rounds (so that the load of
# a shared machine falls on both alike), and prints every round's layer-over-raw ratios and their
# medians.
# Usage: bench/physics/compare_layer_cost.sh BASE_REV [ROUNDS]     (default 5 rounds)
# Environment: FRAY_BUILD_DIR (this tree's build folder, default build), FRAY_JOBS,
# FRAY_BENCH_MIN_TIME (seconds per benchmark and run, default 2). The base tree and its build
# stay in ${TMPDIR:-/tmp}/fray-layer-cost-<revision> for the next run.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ $# -ge 1 ] || { echo "usage: $0 BASE_REV [ROUNDS]" >&2; exit 2; }
base=$(git rev-parse --short "$1")
rounds=${2:-5}
build_dir=${FRAY_BUILD_DIR:-build}
min_time=${FRAY_BENCH_MIN_TIME:-2}
work=${TMPDIR:-/tmp}/fray-layer-cost-$base
source scripts/lib/jobs.sh

if [ ! -f "$work/CMakeLists.txt" ]; then
  mkdir -p "$work"
  git archive "$base" | tar -x -C "$work"
fi
cp bench/physics/CMakeLists.txt bench/physics/*.h bench/physics/*.cpp "$work/bench/physics/"
[ -f "$work/build/CMakeCache.txt" ] ||
  cmake -S "$work" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
echo "building the benchmark of $base and of this tree"
cmake --build "$work/build" --parallel "$(fray_jobs)" --target fray_physics_bench >/dev/null
cmake --build "$build_dir" --parallel "$(fray_jobs)" --target fray_physics_bench >/dev/null

# Prints "benchmark ratio" for each layer-over-raw case of one run.
ratios() {
  "$1/bench/physics/fray_physics_bench" --benchmark_filter=LayerOverRaw --benchmark_min_time="$min_time" \
    2>/dev/null | awk '/^BM_/ { for (i = 2; i <= NF; ++i) if ($i ~ /^ratio=/) { sub("ratio=", "", $i); print $1, $i } }'
}

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for round in $(seq "$rounds"); do
  ratios "$work/build" | sed "s/^/before /" | tee -a "$results" | sed "s/^/round $round: /"
  ratios "$build_dir" | sed "s/^/after /" | tee -a "$results" | sed "s/^/round $round: /"
done

echo "medians over $rounds rounds (layer time over raw time; before = $base):"
for bench in $(awk '{ print $2 }' "$results" | sort -u); do
  line="  $bench"
  for side in before after; do
    median=$(awk -v s="$side" -v b="$bench" '$1 == s && $2 == b { print $3 }' "$results" | sort -g |
      awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.5f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
    line="$line  $side $median"
  done
  echo "$line"
done
