#!/usr/bin/env bash
# Runs a test program with an empty home folder and no data-folder setting, as a developer's shell
# would, and fails when the program wrote anything into the home folder.
set -euo pipefail
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
env -u FRAY_DATA_DIR -u XDG_DATA_HOME HOME="$home" FRAY_LOG_QUIET=1 "$@" >/dev/null
left=$(find "$home" -mindepth 1 | head -n 5)
if [ -n "$left" ]; then
  echo "the tests wrote into the home folder:" >&2
  echo "$left" >&2
  exit 1
fi
