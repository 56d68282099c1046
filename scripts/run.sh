#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the demo content
# (data.pak beside it). Without arguments it runs in a window
# ("-nofullscreen"); "settings" opens the video-settings dialog first; any
# other arguments are passed on as they are.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
if [ "$#" -eq 0 ]; then
  set -- -nofullscreen
fi
exec "$build/sources/tibbolumo" "$@"
