#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures and builds in build/.
# Usage: scripts/setup.sh [TARGET...]   (default: everything; scripts/run.sh builds only fray)
# Environment: FRAY_BUILD_DIR (default build), FRAY_BUILD_TYPE (default RelWithDebInfo),
# FRAY_SANITIZE=ON for an ASan/UBSan build, FRAY_SKIP_INSTALL=1 to skip the package step, FRAY_JOBS.
# A build type or sanitizer setting that differs from the one build/ was configured with
# re-configures it.
set -euo pipefail
cd "$(dirname "$0")/.."

# package: why it is needed
PACKAGES=(
  "build-essential:C++ compiler and make"
  "cmake:build configuration"
  "ninja-build:parallel builds"
  "pkg-config:locating libraries"
  "clang:second compiler for the determinism checks and the fuzz targets"
  "libclang-rt-dev:sanitizer and libFuzzer runtimes for clang"
  "libgtest-dev:unit tests"
  "libgmock-dev:unit tests"
  "libbenchmark-dev:benchmarks"
  "libbox2d-dev:2D rigid-body physics under the physics plug-in"
  "librecast-dev:navigation meshes for the bots (Recast bake, Detour paths and tile cache)"
  "libenet-dev:reliable UDP links of the socket library"
  "nlohmann-json3-dev:authored data, replays and development protocols"
  "libzip-dev:reading .xlsx data sheets"
  "libpugixml-dev:reading .xlsx data sheets"
  "python3:code generators run by the build"
  "protobuf-compiler:battle result records"
  "libprotobuf-dev:battle result records"
  "libstb-dev:decoding PNG textures of the UI (stb_image)"
  "libfreetype-dev:rasterising the UI's text glyphs"
  "fonts-wqy-microhei:the UI's font (Latin and Chinese)"
  "libopenal-dev:the audio layer's backend (OpenAL Soft; tests render through its loopback device)"
)

install_missing() {
  local missing=() entry name
  for entry in "${PACKAGES[@]}"; do
    name=${entry%%:*}
    if ! dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$name")
      echo "setup: will install $name (${entry#*:})"
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "setup: not root and no sudo; install: ${missing[*]}" >&2; exit 1; }
    sudo="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

if [ "${FRAY_SKIP_INSTALL:-0}" != "1" ]; then
  install_missing
fi

BUILD_DIR=${FRAY_BUILD_DIR:-build}
cache_value() {
  sed -n "s/^$1:[A-Z]*=//p" "$BUILD_DIR/CMakeCache.txt" 2>/dev/null
}
want_type=${FRAY_BUILD_TYPE:-RelWithDebInfo}
want_sanitize=${FRAY_SANITIZE:-OFF}
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ] || [ "$(cache_value CMAKE_BUILD_TYPE)" != "$want_type" ] ||
   [ "$(cache_value FRAY_SANITIZE)" != "$want_sanitize" ]; then
  [ -f "$BUILD_DIR/CMakeCache.txt" ] &&
    echo "setup: re-configuring $BUILD_DIR for build type $want_type, sanitizers $want_sanitize"
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$want_type" -DFRAY_SANITIZE="$want_sanitize"
fi
source scripts/lib/jobs.sh
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$BUILD_DIR" --parallel "$(fray_jobs)" "${targets[@]}"
