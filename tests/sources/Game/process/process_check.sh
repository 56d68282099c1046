#!/usr/bin/env bash
# The game as a process, under X (DISPLAY set, as scripts/test.sh does):
#   process_check.sh CASE PROGRAM WORK_FOLDER [TESTS_PROGRAM]
# runs cases/CASE.sh (or the case file CASE where it is a path: the planted
# cases of the build; what a case checks is told at its top) with the waits
# and expectations of process_support.sh. Each case runs in WORK_FOLDER with its
# own user folders (XDG_DATA_HOME for the profile, XDG_RUNTIME_DIR for the
# published windows), so that other programs of the user do not count as
# running instances.
set -euo pipefail
process_dir=$(cd "$(dirname "$0")" && pwd)
. "$process_dir/process_support.sh"

# Each case runs in a session of its own, so in a process group of its own:
# the game, a box a child of the game draws, a server of the case's. Once the
# case has ended, passed or failed, the whole group is killed: a process left
# running would keep CTest's output pipe open (CTest then waits for its
# timeout) and whatever else it inherited, and its windows would stay on the
# display of the tests after it.
#
# What the case's games leave running in its group once it has ended (a game
# it never waited for, a child a game left behind) is named, and fails a
# case that passed: "left running at the end of the case: PID COMMAND-LINE".
if [ -z "${GAME_PROCESS_CASE:-}" ]; then
  # A background job of this shell leads no group: setsid makes it a session
  # leader without a fork, so its pid names the group.
  GAME_PROCESS_CASE=1 setsid bash "$process_dir/$(basename "$0")" "$@" &
  group=$!
  trap 'kill -KILL -- "-$group" 2>/dev/null || true' EXIT
  trap 'exit 143' TERM INT HUP
  run_for_status wait "$group"
  left_in_group "$group" || [ "$status" -ne 0 ] || status=1
  kill -KILL -- "-$group" 2>/dev/null || true
  forget_stranger "$3"
  exit "$status"
fi
[ "$(ps -o sid= -p $$ | tr -d ' ')" = $$ ] || fail "the case runs in no session of its own"
# A step that fails ends the case with 1, named with its file, line and
# status: only the case's own "exit 77" skips it (a step's status of 77, a
# program's, would be a skip in CTest's eyes).
set -E
trap 'step_failed "$?" "${BASH_SOURCE[0]##*/}:$LINENO" "$BASH_COMMAND"' ERR

case_name=$1
program=$2
work=$3
tests_program=${4:-}
# The program's files: the one started, and the game it starts, beside it
# (a copy of the program is a copy of both).
program_files=("$program" "$(dirname "$program")/tibbolumo-game")
# A case of the folder by its name, or a case file elsewhere by its path (the
# planted cases of the build, which show what fails a case).
case_file="$process_dir/cases/$case_name.sh"
case "$case_name" in
*/*) case_file=$case_name case_name=$(basename "$case_name" .sh) ;;
esac
[ -f "$case_file" ] || fail "unknown case $case_name"

rm -rf "$work"
mkdir -p "$work/data" "$work/cwd"
# The runtime folder lies in the temporary folder, not in the build tree, so
# that its depth does not hang on where the tree was checked out
# (deep_runtime makes a deep one on purpose).
run=$(mktemp -d "${TMPDIR:-/tmp}/vexo-run.XXXXXX")
# A failed case leaves no game running (CTest would wait for its output);
# a game that a case which passed left running is named once it has ended.
trap 'end_jobs "$?"; stop_xvfb 2>/dev/null || true; rm -rf "$run"' EXIT
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$run" SDL_AUDIODRIVER=dummy VEXO_NO_DIALOGS=1
unset VEXO_QUIT_AFTER_FRAMES
profile="$work/data/TibboLumo/tibbolumo/profile.dat"
cd "$work/cwd"

# The display the suite runs on must answer before anything counts on it.
xdpyinfo >/dev/null 2>&1 || fail "the display ${DISPLAY:-(none)} does not answer"
desktop=$(xwininfo -root | sed -n 's/^ *-geometry *\([0-9]*x[0-9]*\).*/\1/p')
desktop_width=${desktop%x*}
desktop_height=${desktop#*x}

. "$case_file"
echo "ok: $case_name"
