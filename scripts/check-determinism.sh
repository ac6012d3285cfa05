#!/usr/bin/env bash
# Builds every suite that holds a golden-hash test with other compilers and optimisation levels and
# runs its golden tests in each build: every build must reproduce the hashes pinned in the tests (the
# main build covers g++ -O2). Each build also plays one minute of game time of the ten-bot battle
# (`fray battle --max-minutes 1`) and must end on the main build's frame count and final state hash.
# Environment: FRAY_BUILD_DIR (the main build, default build), FRAY_DETERMINISM_DIR (default build-determinism),
# FRAY_JOBS (default: one per core, bounded by memory).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/jobs.sh

root=${FRAY_DETERMINISM_DIR:-build-determinism}
jobs=$(fray_jobs)
# Test programs that hold golden-hash tests, and the filter that selects those tests.
targets=(fray_core_tests fray_physics_tests fray_actionplayer_tests fray_actionplayer_tasks_tests fray_match_tests
         fray_physics_combat_tests fray_modes_tests fray_units_tests
         fray_content_tests)
filter='*Golden*'
# The short battle whose final hash every build must reproduce.
battle_args=(battle --max-minutes 1)
main_build=${FRAY_BUILD_DIR:-build}

# name:C compiler:C++ compiler:flags
configs=(
  "clang-O0:clang:clang++:-O0"
  "clang-O2:clang:clang++:-O2"
  "gcc-O0:gcc:g++:-O0"
)

# Runs a step with its output kept in a log; on failure the log's tail is shown.
run_logged() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    echo "determinism: failed: $*" >&2
    # The first errors, then the tail, then the machine's room: a full disk or memory shows here.
    grep -n -m 40 -E 'error|FAILED|Killed|No space|fatal' "$log" >&2 || true
    tail -n 30 "$log" >&2
    df -h . >&2 || true
    grep -E 'MemTotal|MemAvailable' /proc/meminfo >&2 || true
    return 1
  fi
}

# The "frames N, final state hash H" line of a battle played by the fray program $1.
battle_hash() {
  local out
  out=$(FRAY_LOG_QUIET=1 "$1" "${battle_args[@]}" 2>/dev/null) || [ $? -eq 1 ] || return 1
  grep -E '^frames [0-9]+, final state hash [0-9A-F]{16}$' <<<"$out"
}

start=$(date +%s)
failed=()
mkdir -p "$root"
run_logged "$root/main-build.log" cmake --build "$main_build" -j "$jobs" --target fray
reference=$(battle_hash "$main_build/src/app/fray")
echo "determinism: main build battle: $reference"
for entry in "${configs[@]}"; do
  IFS=: read -r name cc cxx flags <<<"$entry"
  dir="$root/$name"
  mkdir -p "$dir"
  if [ ! -f "$dir/build.ninja" ]; then
    run_logged "$dir/configure.log" cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None \
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_FLAGS="$flags" \
      -DCMAKE_CXX_FLAGS="$flags" -DFRAY_BUILD_FUZZ=OFF -DFRAY_BUILD_BENCH=OFF
  fi
  build_args=()
  for target in "${targets[@]}" fray; do build_args+=(--target "$target"); done
  run_logged "$dir/build.log" cmake --build "$dir" -j "$jobs" "${build_args[@]}"
  echo "determinism: $name"
  for target in "${targets[@]}"; do
    binary=$(find "$dir" -type f -name "$target" -perm -u+x | head -n 1)
    if [ -z "$binary" ]; then
      echo "determinism: $name: $target was not built" >&2
      failed+=("$name/$target")
      continue
    fi
    if ! FRAY_LOG_QUIET=1 "$binary" --gtest_filter="$filter" --gtest_brief=1; then
      failed+=("$name/$target")
    fi
  done
  hash=$(battle_hash "$dir/src/app/fray" || true)
  if [ "$hash" != "$reference" ]; then
    echo "determinism: $name: battle ends on '$hash', the main build on '$reference'" >&2
    failed+=("$name/battle")
  else
    echo "determinism: $name: battle $hash"
  fi
done

echo "determinism: $(( $(date +%s) - start )) s"
if [ ${#failed[@]} -gt 0 ]; then
  echo "determinism: golden hashes differ in: ${failed[*]}" >&2
  exit 1
fi
echo "determinism: all builds reproduce the golden hashes"
