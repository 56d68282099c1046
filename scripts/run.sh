#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game (data.pak beside it).
# The arguments are the game's command line: "settings" opens the
# video-settings dialog first; any others are passed on as they are.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
exec "$build/sources/tibbolumo" "$@"
