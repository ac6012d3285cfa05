#!/usr/bin/env bash
# Sets up, builds and runs every test (CTest over the GoogleTest suites). Passing tests are counted,
# not listed: the output shows progress, every failure with its output, and the summary. Arguments
# go to ctest (for example -R Physics); FRAY_TEST_VERBOSE=1 lists every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD_DIR=${FRAY_BUILD_DIR:-build}
source scripts/lib/jobs.sh
args=(--test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" "$@")
if [ "${FRAY_TEST_VERBOSE:-0}" = "1" ]; then
  exec ctest "${args[@]}"
fi
set +e
ctest "${args[@]}" | awk '
  /^ *Start +[0-9]+:/ { next }
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .* Passed +/ {
    split($1, count, "/"); done = count[1] + 0; total = count[2] + 0
    step = int(total / 10); if (step < 1) step = 1
    if (done % step == 0 || done == total) printf("test: %d/%d done\n", done, total)
    next
  }
  { print }'
status=${PIPESTATUS[0]}
exit "$status"
