#!/usr/bin/env bash
# Builds the physics tests with other compilers and optimisation levels and runs the golden-hash
# tests in each: every build must reproduce the hashes pinned in the tests (the main build covers
# g++ -O2). Environment: FRAY_DETERMINISM_DIR (default build-determinism), FRAY_JOBS.
set -euo pipefail
cd "$(dirname "$0")/.."

root=${FRAY_DETERMINISM_DIR:-build-determinism}
jobs=${FRAY_JOBS:-$(nproc)}
target=fray_physics_tests
filter='*Golden*'

# name:C compiler:C++ compiler:flags
configs=(
  "clang-O0:clang:clang++:-O0"
  "clang-O2:clang:clang++:-O2"
  "gcc-O0:gcc:g++:-O0"
)

start=$(date +%s)
failed=()
for entry in "${configs[@]}"; do
  IFS=: read -r name cc cxx flags <<<"$entry"
  dir="$root/$name"
  if [ ! -f "$dir/build.ninja" ]; then
    common=(-S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx"
            -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DFRAY_BUILD_FUZZ=OFF)
    # Benchmarks are never built here; a benchmark folder that cannot configure without them
    # must not stop the check, so fall back to configuring them.
    if ! cmake "${common[@]}" -DFRAY_BUILD_BENCH=OFF >/dev/null 2>&1; then
      echo "determinism: $name: configuring without benchmarks failed, configuring with them" >&2
      rm -rf "$dir"
      cmake "${common[@]}" -DFRAY_BUILD_BENCH=ON >/dev/null
    fi
  fi
  cmake --build "$dir" --target "$target" -j "$jobs" >/dev/null
  binary=$(find "$dir" -type f -name "$target" -perm -u+x | head -n 1)
  echo "determinism: $name"
  if ! FRAY_LOG_QUIET=1 "$binary" --gtest_filter="$filter" --gtest_brief=1; then
    failed+=("$name")
  fi
done

echo "determinism: $(( $(date +%s) - start )) s"
if [ ${#failed[@]} -gt 0 ]; then
  echo "determinism: golden hashes differ in: ${failed[*]}" >&2
  exit 1
fi
echo "determinism: all builds reproduce the golden hashes"
