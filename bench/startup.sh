#!/usr/bin/env bash
# Cold start-up of the game: five runs of the build's gameprobe from the
# splash with measured frame times (--realtime) and wall clock stamps
# (--clock), each over a fresh profile folder, on the caller's display or an
# Xvfb of its own. The splash shows for 10.0 s by design: start-up is the
# main menu's activation minus those 10.0 s. Prints each run, then the
# medians as "first_screen_s=X" (the splash's activation) and, last,
# "startup_s=Y". With VEXO_BENCH_SMOKE=1 (its smoke run, CTest's
# bench.startup) one run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
probe="$(cd "$build" 2>/dev/null && pwd)/tests/gameprobe"
if [ ! -x "$probe" ]; then
  echo "startup.sh: no $probe (build first)" >&2
  exit 1
fi
work="$(mktemp -d)"
. "$root/scripts/xvfb.sh"
cleanup() {
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  start_xvfb
fi
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy VEXO_NO_DIALOGS=1

runs=5
[ "${VEXO_BENCH_SMOKE:-}" != 1 ] || runs=1
first=()
startup=()
for run in $(seq 1 "$runs"); do
  home="$work/run$run"
  mkdir -p "$home/data" "$home/run"
  chmod 700 "$home/run"
  status=0
  out="$(cd "$home" && XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
    "$probe" --start Splash --realtime --clock "wait:activate MainMenuScreen" 2>"$home/errors")" || status=$?
  if [ "$status" -ne 0 ]; then
    how="status $status"
    [ "$status" -le 128 ] || how="killed by signal $((status - 128)), SIG$(kill -l "$((status - 128))" 2>/dev/null)"
    echo "startup.sh: run $run failed: gameprobe ended ($how):" >&2
    cat "$home/errors" >&2
    exit 1
  fi
  splash_ms="$(printf '%s\n' "$out" | sed -n 's/^[0-9]* activate SplashScreen @\([0-9]*\)$/\1/p' | head -1)"
  menu_ms="$(printf '%s\n' "$out" | sed -n 's/^[0-9]* activate MainMenuScreen @\([0-9]*\)$/\1/p' | head -1)"
  if [ -z "$splash_ms" ] || [ -z "$menu_ms" ]; then
    echo "startup.sh: run $run did not reach the main menu:" >&2
    printf '%s\n' "$out" >&2
    exit 1
  fi
  f="$(awk -v s="$splash_ms" 'BEGIN { printf "%.3f", s / 1000 }')"
  y="$(awk -v m="$menu_ms" 'BEGIN { printf "%.3f", (m - 10000) / 1000 }')"
  echo "run $run: first_screen_s=$f startup_s=$y"
  first+=("$f")
  startup+=("$y")
done
median() { printf '%s\n' "$@" | sort -g | sed -n "$(((runs + 1) / 2))p"; }
echo "first_screen_s=$(median "${first[@]}")"
echo "startup_s=$(median "${startup[@]}")"
