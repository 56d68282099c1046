#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
# Starts a virtual display of its own for the tests that draw. Exits non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
jobs="${JOBS:-$(nproc)}"

t0=$(date +%s)
# Warnings are errors here (VEXO_WERROR, as in every build of
# scripts/build.sh): the tree builds with none.
bash "$root/scripts/build.sh" -DVEXO_WERROR=ON
# The fuzz targets (scripts/fuzz.sh) are built with clang, the rest with g++:
# clang parses every source they are built from, so that code g++ takes and
# clang refuses fails here, not in the next fuzz campaign.
python3 "$root/scripts/clang_check.py" "$build" "$jobs"
t1=$(date +%s)

# The tests that draw get a virtual display of their own, never the caller's:
# on a display that other programs use (a desktop, another run's server) the
# windows meet a window manager and other clients, and the server may refuse
# clients or go away while the tests run. VEXO_TEST_DISPLAY=:N asks for that
# display instead (to watch the tests, say).
. "$root/scripts/xvfb.sh"
trap stop_xvfb EXIT
if [ -n "${VEXO_TEST_DISPLAY:-}" ]; then
  export DISPLAY="$VEXO_TEST_DISPLAY"
  if ! xdpyinfo >/dev/null 2>&1; then
    echo "test.sh: the display $DISPLAY does not answer (leave VEXO_TEST_DISPLAY unset to get a virtual one)" >&2
    exit 1
  fi
else
  start_xvfb
fi
# The same environment wherever the tests run (scripts/test_env.sh), and
# ctest under the reaper: a test that leaves a process running (a game, a box
# a child of it draws, a server) fails the run, and the process is named and
# killed. The display above is this script's, not the tests': it never counts.
. "$root/scripts/test_env.sh"
test_environment

status=0
run_reaped "$build" ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=$?
t2=$(date +%s)
echo "build time: $((t1 - t0)) s, test time: $((t2 - t1)) s"
exit $status
