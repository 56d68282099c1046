# The waits and expectations the process checks share, sourced by
# process_check.sh before a case. What they read of the case:
#   $work        the case's scratch folder ($work/cwd its working folder)
#   $program     the game's program, beside its data.pak
#   $program_files  the program's files (it starts the game beside it)
#   $profile     the profile the game saves in the case's data folder
#   $run         the case's runtime folder (XDG_RUNTIME_DIR)
#   $process_dir this folder (the helpers beside it: x_clients.py, ...)

# The X servers of a case's own come from the one helper every script uses,
# which hands out a display only once its own server answers there.
. "$(dirname "${BASH_SOURCE[0]}")/../../../../scripts/xvfb.sh"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Every program a case starts has its status read, and a death by a signal
# fails the case unless the case is about that death: a program in the
# foreground through run_for_status, one in the background by
# "run_for_status wait PID" (or terminate, one_game, later_start_raises), and
# each failure names how the program ended ($outcome). A program the case never
# waits for is still running when the case ends: process_check.sh names it
# and fails the case.

# How a status of a command (as $? gives it) came about, as the messages name
# it: "exit status 1", or for a death by a signal "killed by signal 11, SIGSEGV"
# (bash gives 128 + the signal's number):  how_ended STATUS
how_ended() {
  if [ "$1" -gt 128 ] && [ "$1" -lt 192 ]; then
    echo "killed by signal $(($1 - 128)), SIG$(kill -l "$(($1 - 128))" 2>/dev/null || echo '?')"
  else
    echo "exit status $1"
  fi
}

# The case's ERR trap (process_check.sh): a step that failed ends the case
# with 1, naming it:  step_failed STATUS FILE:LINE COMMAND
step_failed() {
  echo "FAIL: $2: $3 ended ($(how_ended "$1"))" >&2
  exit 1
}

# The first words of a case's EXIT trap (end_jobs "$?"; ...): a case that
# failed ends the programs it left running in the background at once; those
# of a case that passed stay for process_check.sh to name.
end_jobs() {
  [ "$1" -eq 0 ] || jobs -p | xargs -r kill -KILL 2>/dev/null || true
}

# Names what still runs in the process group GROUP (a case's, once its shell
# has ended), after a moment for what is on its way out, on stderr, one line
# each; false when something does:  left_in_group GROUP
left_in_group() {
  local pid state left
  for _ in $(seq 1 20); do
    left=""
    for pid in $(pgrep -g "$1"); do
      state=$(sed -n 's/^[0-9]* (.*) \([A-Za-z]\) .*/\1/p' "/proc/$pid/stat" 2>/dev/null)
      [ -n "$state" ] && [ "$state" != Z ] && left+=" $pid"
    done
    [ -n "$left" ] || return 0
    sleep 0.1
  done
  for pid in $left; do
    echo "left running at the end of the case: $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | sed 's/ $//')" >&2
  done
  return 1
}

# Runs the command with its standard error on the descriptor FD, where the
# shell's own words about it stay on the shell's (bash tells a death by a
# signal as the command ends: a redirection on a call of a function, as of
# run_for_status, would send those words where the command's go, into a
# pipe that may be full or gone):  errors_to FD COMMAND...
errors_to() {
  local fd=$1
  shift
  "$@" 2>&"$fd"
}

# Runs the command and puts its exit status in $status, and how it ended in
# $outcome, without failing the case (the command's own redirections and
# variables apply as usual):
#   run_for_status COMMAND...; [ "$status" -eq 1 ] || fail "$outcome"
# Its status stays the case's own: a status of 77 is no skip of the case.
run_for_status() {
  status=0
  "$@" || status=$?
  outcome=$(how_ended "$status")
}

# The geometry ("WxH+X+Y") of every top-level window titled "TibboLumo" that
# a live process of this case owns (its _NET_WM_PID runs with this case's
# XDG_RUNTIME_DIR): other tests on the same display do not count.
windows() {
  local id geometry owner
  xwininfo -root -children 2>/dev/null |
    sed -n 's/^ *\(0x[0-9a-f]*\) "TibboLumo": ([^)]*) *\([0-9]*x[0-9]*+-*[0-9]*+-*[0-9]*\).*/\1 \2/p' |
    while read -r id geometry; do
      owner=$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed -n 's/.* = \([0-9]*\)$/\1/p')
      [ -n "$owner" ] || continue
      if tr '\0' '\n' <"/proc/$owner/environ" 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"; then
        echo "$geometry"
      fi
    done
}

# Runs the command until it succeeds, for at most 120 s of wall time (a
# process's start on a busy machine is slow), else fails naming what it
# waited for:  wait_until DESCRIPTION COMMAND...
wait_until() {
  local what=$1 deadline=$((SECONDS + 120))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "gave up waiting for $what after 120 s"
    sleep 0.1
  done
}

# Waits (as wait_until) for a window titled "TibboLumo" with the geometry
# given as an extended regular expression; with a second argument, the
# process id of a program the case started, fails as soon as that has ended,
# saying how.
wait_window() {
  local deadline=$((SECONDS + 120)) watched=${2:-}
  until windows | grep -Eq "^$1\$"; do
    if [ -n "$watched" ] && ! kill -0 "$watched" 2>/dev/null; then
      run_for_status wait "$watched"
      fail "no window $1: the program ended first ($outcome)"
    fi
    [ "$SECONDS" -lt "$deadline" ] ||
      fail "gave up waiting for a window $1 after 120 s (windows: $(windows | tr '\n' ' '))"
    sleep 0.1
  done
}

# The profile's fullscreen byte (after the version, the name and its length,
# four flags and the int32 bomb-hint count).
fullscreen_byte() {
  local n
  n=$(od -An -tu4 -j4 -N4 "$profile" | tr -d ' ')
  od -An -tu1 -j$((16 + n)) -N1 "$profile" | tr -d ' '
}

# Writes a whole profile of the version given, with the play time given (in
# seconds) and no level records, windowed unless a fourth argument of 1 asks
# for fullscreen:  write_profile PATH VERSION SECONDS [FULLSCREEN]
write_profile() {
  mkdir -p "$(dirname "$1")"
  python3 - "$@" <<'PROFILE'
import struct, sys
path, version, seconds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
fullscreen = int(sys.argv[4]) if len(sys.argv) > 4 else 0
body = struct.pack("<ii", version, 6) + b"Player" + bytes([0, 0, 1, 1]) + struct.pack("<iBQi", 0, fullscreen, seconds, 0)
if version >= 2:
    body += bytes([255, 255])
if version >= 3:
    body += struct.pack("<iiB", 0, -1, 0)
open(path, "wb").write(body)
PROFILE
}

# A profile's version and play time ("VERSION SECONDS"), or "none" when it
# does not read as one.
profile_fields() {
  python3 - "$1" <<'PROFILE'
import struct, sys
try:
    data = open(sys.argv[1], "rb").read()
    version, n = struct.unpack_from("<ii", data, 0)
    print(version, struct.unpack_from("<Q", data, 17 + n)[0])
except Exception:
    print("none")
PROFILE
}

# Ends a program that the case started to help it (a server, a watch, a
# covering window, a window manager) and reads its status: it ends by the
# signal (SIGTERM unless another is given), by its death of that signal or
# with 0; anything else (it crashed meanwhile, it failed) fails the case:
#   end_helper PID WHAT [SIGNAL]
end_helper() {
  local signal=${3:-TERM}
  kill -"$signal" "$1" 2>/dev/null || true
  run_for_status wait "$1"
  [ "$status" -eq 0 ] || [ "$status" -eq $((128 + $(kill -l "$signal"))) ] ||
    fail "$2 ended ($outcome) when the case ended it with SIG$signal"
}

# Fails, naming how it ended, unless the program (started by the case in the
# background) still runs:  still_running PID WHAT
still_running() {
  kill -0 "$1" 2>/dev/null && return 0
  run_for_status wait "$1"
  fail "$2 ended ($outcome)"
}

# Sends SIGTERM (or the signal given second) and expects exit status 0.
terminate() {
  kill -"${2:-TERM}" "$1"
  local status
  run_for_status wait "$1"
  [ "$status" -eq 0 ] || fail "$outcome after SIG${2:-TERM}"
}

# True once this case's game has published a window (also where no X
# server shows it): an entry beside the sockets of the published windows.
published() {
  ls "$XDG_RUNTIME_DIR/vexo-windows" 2>/dev/null | grep -q '\.win$'
}

# The program copied to a folder of the case's own beside a data.pak packed
# again from $pack/common once the case has changed what it wants there
# (repack_program).
unpack_program() {
  mkdir -p "$work/app" "$work/pack"
  cp "${program_files[@]}" "$work/app/"
  (cd "$work/pack" && cmake -E tar xf "$(dirname "$program")/data.pak")
  program="$work/app/$(basename "$program")"
  pack="$work/pack"
}
repack_program() {
  (cd "$pack" && cmake -E tar cf "$work/app/data.pak" --format=zip common)
}

# A user the password database does not know ($user) and a place of that
# user's own ($place, with app/ holding a copy of the program and its package,
# run/ and cwd/): the tree may lie below a folder only its owner may enter (a
# clone in a `mktemp -d` folder). The user is this run's alone: a lock file
# under /tmp for each id, held by the case's shell until it ends, so that any
# other case of a user of its own, from this build tree or another one at the
# same time, takes another id, and with it another /tmp/vexo-windows-<uid>.
# The lock file holds a mark of this case's own, written once the file is
# held, and goes when the case has ended (forget_stranger, run by
# process_check.sh) if it still holds that mark: a case that took the id in
# between (its shell had ended, the name was not yet gone) wrote its own mark,
# and the file is that case's to remove. A case that opened the file just
# before it went holds a file of no name, which it tells by comparing it with
# what the name leads to.
stranger_place() {
  local user_lock_file mark
  user=4242
  while :; do
    if ! getent passwd "$user" >/dev/null; then
      user_lock_file="/tmp/tibbolumo-stranger-$user.lock"
      exec {user_lock}>>"$user_lock_file"
      if flock -n "$user_lock" &&
        [ "$(stat -L -c %d:%i "/proc/self/fd/$user_lock")" = "$(stat -c %d:%i "$user_lock_file" 2>/dev/null)" ]; then
        mark="$BASHPID.${EPOCHREALTIME/./}.$RANDOM$RANDOM"
        echo "$mark" >"/proc/self/fd/$user_lock"
        echo "$user_lock_file $mark" >>"$work/stranger-locks"
        break
      fi
      exec {user_lock}>&-
    fi
    user=$((user + 1))
  done
  place=$(mktemp -d "${TMPDIR:-/tmp}/tibbolumo-$1.XXXXXX")
  trap 'end_jobs "$?"; rm -rf "$place" "$run"' EXIT
  chmod 755 "$place"
  mkdir "$place/app" "$place/run" "$place/cwd"
  cp "${program_files[@]}" "$(dirname "$program")/data.pak" "$place/app/"
}

# Removes the lock file of the user the case in the work folder took
# (stranger_place), once the case has ended: held while it goes, so that a
# case that opened it meanwhile finds the name gone and takes another.
# The files are listed in $work/stranger-locks, each with the mark the case
# wrote into it ("FILE MARK"): a file that holds another mark was taken by
# another case since (or made again under its name), is that case's, and stays.
#   forget_stranger WORK_FOLDER
forget_stranger() {
  local file mark lock
  [ -f "$1/stranger-locks" ] || return 0
  while read -r file mark; do
    case $file in /tmp/tibbolumo-stranger-*.lock) ;; *) continue ;; esac
    [ "$(cat "$file" 2>/dev/null)" = "$mark" ] || continue
    exec {lock}>>"$file" || continue
    if flock -w 10 "$lock" && [ "$(cat "/proc/self/fd/$lock")" = "$mark" ] &&
      [ "$(stat -L -c %d:%i "/proc/self/fd/$lock")" = "$(stat -c %d:%i "$file" 2>/dev/null)" ]; then
      rm -f "$file"
    fi
    exec {lock}>&-
  done <"$1/stranger-locks"
}

# A window manager (openbox) on the case's X server, up once it has named
# itself on the root window; its pid in $manager (end it with end_helper).
start_window_manager() {
  command -v openbox >/dev/null || fail "openbox is needed (scripts/deps.sh installs it)"
  HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
  manager=$!
  wait_until "the window manager to start" window_manager_up
}
window_manager_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Closes the game's window as a player does, by Alt+F4 (which the window
# manager turns into a request to close), until the game (PID, started by the
# case in the background) has ended, its status then in $status and $outcome.
# The key goes again every 2 s while the game's window is still there (one
# sent before the manager made the window active is lost); fails after 60 s,
# never waits longer.
#   close_by_alt_f4 PID WHAT
close_by_alt_f4() {
  local id deadline=$((SECONDS + 60)) state
  while :; do
    state=$(sed -n 's/^[0-9]* (.*) \([A-Za-z]\) .*/\1/p' "/proc/$1/stat" 2>/dev/null || true)
    [ -n "$state" ] && [ "$state" != Z ] || break
    [ "$SECONDS" -lt "$deadline" ] || fail "$2: Alt+F4 did not end the game in 60 s"
    id=$(xdotool search --all --pid "$1" --name '^TibboLumo$' 2>/dev/null | head -n 1)
    [ -z "$id" ] || timeout 5 xdotool windowactivate --sync "$id" key alt+F4 2>/dev/null || true
    for _ in $(seq 1 20); do
      state=$(sed -n 's/^[0-9]* (.*) \([A-Za-z]\) .*/\1/p' "/proc/$1/stat" 2>/dev/null || true)
      [ -n "$state" ] && [ "$state" != Z ] || break
      sleep 0.1
    done
  done
  run_for_status wait "$1"
}

# The game's screen log ($work/screens: the game started with
# TIBBOLUMO_SCREEN_LOG naming it) holds the line.
screen_logged() { grep -qx "$1" "$work/screens" 2>/dev/null; }
# Taps at a point until the screen log holds one of the lines: a button
# answers once its screen has come up, a field tap once the level runs.
# Gives up (naming $way) after 120 s.
#   tap_until X Y LINE...
tap_until() {
  local x=$1 y=$2 deadline=$((SECONDS + 120)) line
  shift 2
  while :; do
    for line in "$@"; do screen_logged "$line" && return 0; done
    [ "$SECONDS" -lt "$deadline" ] || fail "$way: gave up tapping at $x,$y for \"$*\" after 120 s ($(tr '\n' ' ' <"$work/screens"))"
    xdotool mousemove "$x" "$y" click 1
    sleep 0.5
  done
}

# The windows of this case's processes, marked by their environment ($mark,
# "NAME=VALUE", which the case gives the processes it starts).
marked_windows() {
  local id owner
  xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "TibboLumo":.*/\1/p' |
    while read -r id; do
      owner=$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed -n 's/.* = \([0-9]*\)$/\1/p')
      [ -n "$owner" ] || continue
      if tr '\0' '\n' <"/proc/$owner/environ" 2>/dev/null | grep -qxF "$mark"; then echo "$id"; fi
    done
}

# The seconds since an instant taken from $EPOCHREALTIME, to the millisecond.
since() { awk -v from="$1" -v now="$EPOCHREALTIME" 'BEGIN { printf "%.3f", now - from }'; }

# A later start of the program (marked with $mark, the variables NAME=VALUE
# given before it) while a game runs: it raises that game and ends with 0
# and nothing on stderr (written to $work/later.err) within 15 s, and no
# second marked window comes meanwhile:
#   later_start_raises LABEL [NAME=VALUE...]
later_start_raises() {
  local label=$1 began later took
  shift
  began=$EPOCHREALTIME
  env "$mark" "$@" "$program" 2>"$work/later.err" &
  later=$!
  ends_alone() {
    [ "$(marked_windows | wc -l)" -lt 2 ] || { cat "$work"/*.err >&2; fail "$label: two games run"; }
    ! kill -0 "$later" 2>/dev/null
  }
  wait_until "$label: the later start to end" ends_alone
  run_for_status wait "$later"
  took=$(since "$began")
  [ "$status" -eq 0 ] || { cat "$work/later.err" >&2; fail "$label: the later start ended ($outcome)"; }
  [ ! -s "$work/later.err" ] || { cat "$work/later.err" >&2; fail "$label: the later start wrote to stderr"; }
  awk -v took="$took" 'BEGIN { exit !(took < 15) }' || fail "$label: the later start took $took s to end"
}

# Two starts 0.05 s apart of the command given, with the program
# ($game_program, else $program) appended (the second start with the
# variables of the array second_env, NAME=VALUE, before it, when set), give
# one game: one of them ends with 0 and nothing on stderr, the other shows
# its window (one window marked with $mark; two of them fail at once); then
# it is ended, with 0:
#   one_game LABEL COMMAND...
one_game() {
  local label=$1 first second ended game status
  shift
  "$@" "${game_program:-$program}" 2>"$work/first.err" &
  first=$!
  sleep 0.05
  "$@" ${second_env+"${second_env[@]}"} "${game_program:-$program}" 2>"$work/second.err" &
  second=$!
  one_ended() {
    [ "$(marked_windows | wc -l)" -lt 2 ] || { cat "$work"/*.err >&2; fail "$label: two games run"; }
    ! kill -0 "$first" 2>/dev/null || ! kill -0 "$second" 2>/dev/null
  }
  wait_until "$label: one of two starts to end" one_ended
  if kill -0 "$first" 2>/dev/null; then ended=second game=$first; else ended=first game=$second; fi
  if [ $ended = first ]; then run_for_status wait "$first"; else run_for_status wait "$second"; fi
  [ "$status" -eq 0 ] || { cat "$work"/*.err >&2; fail "$label: the $ended start ended ($outcome)"; }
  [ ! -s "$work/$ended.err" ] || { cat "$work/$ended.err" >&2; fail "$label: the $ended start wrote to stderr"; }
  game_shown() { [ "$(marked_windows | wc -l)" -ge 1 ]; }
  wait_until "$label: the game's window" game_shown
  [ "$(marked_windows | wc -l)" -eq 1 ] || fail "$label: $(marked_windows | wc -l) windows"
  still_running "$game" "$label: the game"
  kill -TERM "$game"
  run_for_status wait "$game"
  [ "$status" -eq 0 ] || fail "$label: the game ended ($outcome)"
}

# Swaps the names $first and $second in one step (renameat2, RENAME_EXCHANGE), as the user the
# command given first runs as: a game that looks meanwhile finds one or the
# other there, never nothing (which it would make again). The system's
# Python: one of root's own (a shim in root's home) is not another user's.
exchange() {
  local python=/usr/bin/python3
  [ -x "$python" ] || python=python3
  "$@" "$python" -c '
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
if libc.renameat2(-100, sys.argv[1].encode(), -100, sys.argv[2].encode(), 2) != 0:
    sys.exit(os.strerror(ctypes.get_errno()))
' "$first" "$second"
}
