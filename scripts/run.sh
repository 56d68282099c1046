#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game on the demo content.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
exec "$build/sources/tibbolumo" "$@"
