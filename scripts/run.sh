#!/usr/bin/env bash
# Sets up, builds and runs the main job of the client.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh fray
BUILD_DIR=${FRAY_BUILD_DIR:-build}
exec "$BUILD_DIR/src/app/fray" run "${@:-Demo}"
