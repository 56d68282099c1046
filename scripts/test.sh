#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
# Starts a virtual display for the tests that draw. Exits non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
jobs="${JOBS:-$(nproc)}"

t0=$(date +%s)
bash "$root/scripts/build.sh"
t1=$(date +%s)

# The tests that draw need a display: the caller's, or a virtual one.
. "$root/scripts/xvfb.sh"
trap stop_xvfb EXIT
if [ -z "${DISPLAY:-}" ]; then
  start_xvfb
elif ! xdpyinfo >/dev/null 2>&1; then
  echo "test.sh: the display $DISPLAY does not answer (unset DISPLAY to get a virtual one)" >&2
  exit 1
fi
export LIBGL_ALWAYS_SOFTWARE=1

status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=$?
t2=$(date +%s)
echo "build time: $((t1 - t0)) s, test time: $((t2 - t1)) s"
exit $status
