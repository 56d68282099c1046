#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game (data.pak beside it).
# The arguments are the game's command line: "settings" opens the
# video-settings dialog first; any others are passed on as they are.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Only the game and its data package: the tests, tools and benchmarks, more
# than half of the build, wait for scripts/test.sh, which builds them with
# the same flags (nothing built here is built again there).
VEXO_BUILD_TARGETS=tibbolumo bash "$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
exec "$build/sources/tibbolumo" "$@"
