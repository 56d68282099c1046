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
VEXO_BUILD_TARGETS= bash "$root/scripts/build.sh" -DVEXO_WERROR=ON
t1=$(date +%s)
# The fuzz targets (scripts/fuzz.sh) are built with clang, the rest with g++:
# clang parses every source they are built from, so that code g++ takes and
# clang refuses fails here, not in the next fuzz campaign. It runs beside the
# tests, at the lowest priority: the tests wait for windows, frames and
# processes for about half their time, and the check takes the processor
# time they leave (in a clone whose files ccache holds, a few seconds). Its
# report follows the tests'.
clang_log="$(mktemp)"
ctest_log="$(mktemp)"
run_mark="$(mktemp)"
nice -n 19 python3 "$root/scripts/clang_check.py" "$build" "$jobs" >"$clang_log" 2>&1 &
clang_pid=$!
cleanup() {
  if [ -n "$clang_pid" ]; then
    kill "$clang_pid" 2>/dev/null || true
    wait "$clang_pid" 2>/dev/null || true
  fi
  rm -f "$clang_log" "$ctest_log" "$run_mark"
  if declare -F stop_xvfb >/dev/null; then
    stop_xvfb
  fi
}
trap cleanup EXIT

# The tests that draw get a virtual display of their own, never the caller's:
# on a display that other programs use (a desktop, another run's server) the
# windows meet a window manager and other clients, and the server may refuse
# clients or go away while the tests run. VEXO_TEST_DISPLAY=:N asks for that
# display instead (to watch the tests, say).
. "$root/scripts/xvfb.sh"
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

mapfile -t schedule < <(ctest_schedule "$build" "$jobs")
touch "$run_mark"
[ ${#schedule[@]} -gt 0 ] || { echo "$(basename "$0"): cannot write the tests' schedule into $build/Testing" >&2; exit 2; }
status=0
run_reaped "$build" ctest --test-dir "$build" --output-on-failure "${schedule[@]}" 2>&1 | tee "$ctest_log" || status=$?
t2=$(date +%s)
clang_status=0
wait "$clang_pid" || clang_status=$?
clang_pid=""
t3=$(date +%s)
cat "$clang_log"
[ "$clang_status" -eq 0 ] || [ "$status" -ne 0 ] || status=1
# Where the time went: the ten tests that took longest (each test's own
# time, as ctest printed it; "ctest ... -j" runs several at once). sed
# reads the whole list, so that nothing in the pipe is ended by a closed
# reader (a status of 141 under pipefail).
echo "the ten longest tests:"
awk '$NF == "sec" && match($0, /Test +#[0-9]+: [^ ]+/) {
       name = substr($0, RSTART, RLENGTH); sub(/^Test +#[0-9]+: /, "", name)
       printf "%10.2f s  %s\n", $(NF - 1), name
     }' "$ctest_log" | sort -k1,1nr | sed -n '1,10p'
# The cases that did not run: skipped by the case itself (GTEST_SKIP, with
# its reason) or disabled (DISABLED_), from this run's whole run of each test
# program (tests/support/gtest_suite.sh --whole writes <program>.whole).
mapfile -t wholes < <(find "$build" -maxdepth 2 -name '*.whole' -newer "$run_mark")
skipped_cases "${wholes[@]}"
echo "build time: $((t1 - t0)) s, test time: $((t2 - t1)) s, clang check after the tests: $((t3 - t2)) s"
exit $status
