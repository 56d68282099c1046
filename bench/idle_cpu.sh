#!/usr/bin/env bash
# The processor time the real game wants while nobody touches it: started
# on a fresh profile (fullscreen, as a player's first start) on an Xvfb of
# its own with Mesa's software renderer, once the main menu is shown (the
# game's screen log, TIBBOLUMO_SCREEN_LOG) and SETTLE seconds more, the
# processor time of all its threads (/proc/PID/stat) over SECONDS seconds,
# as a share of one core. Prints each run and, last, the median as
# "menu_core=X".
#   idle_cpu.sh [--program PATH] [--runs N] [--seconds S] [--settle S] [--cpu LIST] [--paused]
# --cpu pins the game (taskset), as a player's busy laptop would give it one
# core; --program measures another build of the game (one without the
# screen log is measured from 20 s after its start instead).
# --paused measures the first level with its pause window open instead, as
# a player who paused and walked away leaves it ("paused_core=X"): from the
# menu the play button and the first level's button are clicked (xdotool,
# at their places in the full-screen window) until the screen log names the
# next screen, and the game screen gets the back key (Escape) once it shows.
# With VEXO_BENCH_SMOKE=1 (its smoke run, CTest's bench.idle_cpu) one run of
# one second, with no settling, unless the command line says otherwise.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
program="$build/sources/tibbolumo"
runs=3
seconds=10
settle=2
if [ "${VEXO_BENCH_SMOKE:-}" = 1 ]; then
  runs=1
  seconds=1
  settle=0
fi
cpu=""
paused=0
while [ $# -gt 0 ]; do
  case "$1" in
  --paused) paused=1; shift ;;
  --program) program=$2; shift 2 ;;
  --runs) runs=$2; shift 2 ;;
  --seconds) seconds=$2; shift 2 ;;
  --settle) settle=$2; shift 2 ;;
  --cpu) cpu=$2; shift 2 ;;
  *) echo "usage: idle_cpu.sh [--program PATH] [--runs N] [--seconds S] [--settle S] [--cpu LIST] [--paused]" >&2; exit 2 ;;
  esac
done
[ -x "$program" ] || { echo "idle_cpu.sh: no $program (build first)" >&2; exit 1; }
work="$(mktemp -d)"
. "$root/scripts/xvfb.sh"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy VEXO_NO_DIALOGS=1
ticks=$(getconf CLK_TCK)
# How a status of the game came about ("status 1", "killed by signal 11, SIGSEGV").
how_ended() {
  if [ "$1" -gt 128 ]; then
    echo "killed by signal $(($1 - 128)), SIG$(kill -l "$(($1 - 128))" 2>/dev/null)"
  else
    echo "status $1"
  fi
}
# Fails naming how the game ended, once it has.
game_ended() {
  local status=0
  wait "$pid" || status=$?
  pid=""
  cat "$home/errors" >&2
  echo "idle_cpu.sh: the game ended ($(how_ended "$status"))" >&2
  exit 1
}
used() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
name=menu_core
[ "$paused" = 0 ] || name=paused_core
# Clicks the point at (x, y) thousandths of the game's window until the
# screen log names the screen.
click_until() {
  local x=$1 y=$2 screen=$3 started=$SECONDS window geometry
  until grep -qx "shown $screen" "$home/screens" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || game_ended
    [ $((SECONDS - started)) -lt 120 ] || { echo "idle_cpu.sh: no $screen after 120 s" >&2; exit 1; }
    window=$(xdotool search --all --pid "$pid" --name '^TibboLumo$' 2>/dev/null | head -n 1) || true
    if [ -n "$window" ] && geometry=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null); then
      eval "$geometry"
      xdotool mousemove --window "$window" $((WIDTH * x / 1000)) $((HEIGHT * y / 1000)) click 1 2>/dev/null || true
    fi
    sleep 2
  done
}
shares=()
for run in $(seq 1 "$runs"); do
  home="$work/run$run"
  mkdir -p "$home/data" "$home/run"
  chmod 700 "$home/run"
  launch=("$program")
  [ -z "$cpu" ] || launch=(taskset -c "$cpu" "$program")
  (cd "$home" && XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" TIBBOLUMO_SCREEN_LOG="$home/screens" \
    exec "${launch[@]}" 2>"$home/errors") &
  pid=$!
  started=$SECONDS
  until grep -qx 'shown MainMenuScreen' "$home/screens" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || game_ended
    if [ $((SECONDS - started)) -ge 20 ] && [ ! -s "$home/screens" ]; then
      break # a build without the screen log
    fi
    [ $((SECONDS - started)) -lt 180 ] || { echo "idle_cpu.sh: no main menu after 180 s" >&2; exit 1; }
    sleep 0.1
  done
  if [ "$paused" = 1 ]; then
    click_until 500 537 LevelSelectScreen
    click_until 278 361 GameScreen
    # The level sets itself up over its first frames; then the back key pauses it.
    sleep 3
    xdotool key Escape
  fi
  sleep "$settle"
  before=$(used)
  sleep "$seconds"
  after=$(used)
  share=$(awk -v u=$((after - before)) -v t="$ticks" -v s="$seconds" 'BEGIN { printf "%.3f", u / t / s }')
  echo "run $run: $name=$share"
  shares+=("$share")
  # The game ends on SIGTERM with 0: anything else is a fault of the run.
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  pid=""
  if [ "$status" -ne 0 ]; then
    cat "$home/errors" >&2
    echo "idle_cpu.sh: run $run: the game ended ($(how_ended "$status")) after SIGTERM" >&2
    exit 1
  fi
done
echo "$name=$(printf '%s\n' "${shares[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")"
