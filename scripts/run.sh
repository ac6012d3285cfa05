#!/usr/bin/env bash
# Sets up, builds and runs the main job of the client: the headless ten-bot battle on Level02.
# Arguments go to `fray battle` (for example --seed 7, --level TestLevel01, --stats).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh fray
BUILD_DIR=${FRAY_BUILD_DIR:-build}
export FRAY_LOG_QUIET=${FRAY_LOG_QUIET:-1}
exec "$BUILD_DIR/src/app/fray" battle --level Level02 --players 10 "$@"
