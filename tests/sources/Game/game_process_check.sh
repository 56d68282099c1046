#!/usr/bin/env bash
# The game as a process, under X (DISPLAY set, as scripts/test.sh does):
#   game_process_check.sh CASE PROGRAM WORK_FOLDER [TESTS_PROGRAM]
# Each case runs in WORK_FOLDER with its own user folders (XDG_DATA_HOME for
# the profile, XDG_RUNTIME_DIR for the published windows), so that other
# programs of the user do not count as running instances.
#   fullscreen_round  a fresh profile starts fullscreen; SIGTERM exits 0 and
#                     saves it; the application test toggles it with
#                     Alt+Enter (TESTS_PROGRAM); the next start is a centred
#                     1024 x 768 window, and SIGTERM keeps fullscreen 0
#   second_start      a second start while one runs exits 0 at once: no
#                     window, no profile written
#   deep_runtime      second_start with a runtime folder so deep that the
#                     path of a socket in it does not fit a socket address
#   after_crash       a start after the running game was killed runs
#   bad_game_file     a game file that does not read: exit 1, the error's
#                     lines on stderr, the box left out only for "Starter"
#   missing_sizes     a game file without a window and no design sizes:
#                     exit 2
#   damaged_packages  the program beside a damaged data.pak (cut, emptied,
#                     or without one of the files it cannot start without),
#                     in a scripted run (VEXO_QUIT_AFTER_FRAMES alone, then
#                     VEXO_NO_DIALOGS alone): it ends by itself with the
#                     error's lines and its box's caption on stderr and
#                     the exit code of that caption (1 for a bad resource,
#                     2 otherwise)
#   named_faults      the program beside a data.pak damaged so that it
#                     cannot start (cut or emptied, a font's face file or the
#                     splash picture that does not read whole, an empty font
#                     file), in a scripted run: exit 1 as a bad resource, and
#                     the lines on stderr name the innermost file at fault
#                     (the package itself when it is not a readable ZIP);
#                     a member that does not read whole is also named as
#                     damage to the package ("data.pak is damaged (FILE):
#                     reinstall the game")
#   silent_losses     the program beside a data.pak with one damaged part it
#                     can run without (the particle file, the menu's music,
#                     the balance constants, a design size that is not a
#                     number, seen by a level stepped with levelstep, a level
#                     not played yet): it runs on, and stderr names the file
#                     and the reason in one line, once; a member that does
#                     not read whole is named once as damage to the package
#   launches          after a scripted run (VEXO_QUIT_AFTER_FRAMES) the
#                     program folder's play.url is opened with xdg-open (a
#                     recording one first on PATH); fscommand/wgame.exe
#                     never runs
#   no_display        without a display (DISPLAY, WAYLAND_DISPLAY and
#                     SDL_VIDEODRIVER unset) it says so on stderr and exits
#                     1 by itself, having made nothing: no window, no profile
#   offscreen_ends    on the offscreen driver, chosen with SDL_VIDEODRIVER,
#                     the game runs without a display and ends with status 0,
#                     its profile saved, whichever way it is ended: its own
#                     exit (VEXO_QUIT_AFTER_FRAMES), SIGTERM, SIGHUP; a start
#                     on the display while it runs says on stderr that the
#                     game runs (its process) on a driver that shows nothing,
#                     makes no window and ends with 0
#   signals           SIGINT and SIGHUP end a running game as SIGTERM does:
#                     status 0 and the profile saved
#   display_lost      the display goes away under a running game: its window
#                     destroyed by another client (xdotool windowclose) closes
#                     it the usual way (status 0); its connection killed
#                     (xdotool windowkill) or its X server ended (a server of
#                     the case's own) ends it with status 1 and a line naming
#                     the display; each time the profile is saved
#   window_choice     the window mode the player chooses is the game's and
#                     the profile keeps it: "-nofullscreen" on a fresh
#                     profile gives a window smaller than the screen, and so
#                     does the next start without arguments; on a fresh
#                     profile again, "settings" opens its dialog in the
#                     middle of the screen, "No (Window mode)" and OK there
#                     give a window, and the next "settings" opens on the
#                     window mode (OK at once gives a window again); each
#                     start ends with 0 on SIGTERM, the profile windowed (on
#                     an X server of the case's own, 1280 x 1024)
#   settings_dialog   "settings": the video-settings dialog shows the package's
#                     words (its title); SIGTERM while it is up ends the game
#                     with status 0, no error, the profile saved
#   error_box_goes    the program without data.pak, not scripted, on an X
#                     server of the case's own: its error box comes up (a
#                     window of its caption), and SIGTERM ends the game with
#                     status 1 and the box with it (its window and its
#                     process); once on a server with the core fonts that
#                     SDL's own box draws with (SDL's box, drawn by a child of
#                     the game), once with the built-in fonts alone (SDL's
#                     own box cannot start there, and SDL asks zenity: a
#                     stand-in on PATH shows the caption with xmessage)
#   named_failures    a start that cannot show the game says what failed:
#                     the video driver SDL_VIDEODRIVER names, the X server of
#                     a DISPLAY where none runs with SDL's own words (exit 1), the OpenGL version
#                     found against the one needed (exit 2, the caption of a
#                     failed start), an OpenGL driver that does not load
#                     (LIBGL_DRIVERS_PATH, GALLIUM_DRIVER naming none) as
#                     such, with the variable that chose it, never as a
#                     window destroyed by another program (exit 2), the
#                     missing data.pak and where it was looked for (exit 1)
#   silent_x_server   a DISPLAY whose server (a stand-in of the case's own,
#                     x_clients.py) takes the connection and never answers:
#                     SIGTERM, then SIGINT, sent while the game waits in the
#                     display's opening, end it within the end watch's
#                     bounds, with status 0 and the watch's lines, the first
#                     naming the display that does not answer
#   loose_files       started in a working folder where others left files
#                     named like the game's (a main and a game theme as WAVE
#                     files, a black alpha companion of a splash logo and a
#                     sparse 250 MiB one, alias files, a sample of the music):
#                     until the splash screen is shown (its pictures loaded,
#                     the main theme started), the game opens none of them
#   full_x_server     an X server of the case's own with every client slot
#                     taken (-maxclients 64, filled by x_clients.py): the
#                     start says that the server refused the connection, in
#                     the server's own words ("Maximum number of clients
#                     reached"), and ends with 1; not that no server answers
#   no_home           HOME and XDG_DATA_HOME unset, run by a user the password
#                     database does not know (only root can take one: else
#                     skipped, status 77): one stderr line says that the
#                     profile is not kept, the game runs and ends with 0, and
#                     nothing is written below / or the working folder
#   racing_starts     four starts at the same moment: one game window, the
#                     three other starts end with 0 once it is published;
#                     a later start raises it above a window that covers it
#   closed_streams    started with standard output and error closed (as some
#                     launchers start programs) and a sound library that
#                     writes to stderr: the game shows its window, and
#                     SIGTERM ends it with 0, its profile saved
#   unreadable_profile  a profile of root's, 0600, in the data folder of the
#                     user who runs the game (only root can make one: else
#                     skipped, status 77): one stderr line says so, the game
#                     runs and ends with 0, and the file stays as it was
#   hidden_idle       the game's window unmapped by another client (xdotool
#                     windowunmap, as a desktop does to a window it
#                     minimises), once as soon as it shows (while the game
#                     starts) and once after the game drew into it: it stays
#                     unmapped, draws nothing and soon wants under 1 s of
#                     processor time a second, all its threads together
#                     (where it kept more than a core busy); mapped again,
#                     SIGTERM ends it with 0 (that drawing resumes is the
#                     application test's: GameApplication.AWindowTheDisplayStops...)
#   file_size_limit   under `ulimit -f 0` (every write to a file fails) a
#                     scripted run goes to its end, not killed by SIGXFSZ:
#                     one stderr line says that the profile was not saved
#                     (File too large), and no temporary file is left, of
#                     the profile or of the published window
#   fifo_files        a FIFO as the profile, then as the video settings:
#                     the game shows its window and ends with 0 on SIGTERM;
#                     the FIFO profile is kept as profile.dat.bad beside the
#                     saved one, the video settings' FIFO stays
#   short_memory      under address-space limits (ulimit -v) from too little
#                     for the renderer's driver up to room enough, in a
#                     scripted run: each run ends by itself with status 3
#                     and one last line "not enough memory to ...", or with
#                     0 where memory suffices; never a signal, status 255,
#                     the crash dump's question or a hang
#   failed_final_save the data folder on a read-only disk, then on a full
#                     one (tmpfs mounts of the case's own: skipped, 77, where
#                     none can be mounted): the save at the end of a scripted
#                     run fails, one line names the real cause, and the exit
#                     status is 4; a profile made read-only by its user is
#                     not saved on purpose: a line, and status 0
#   lock_places       two starts 0.05 s apart give one game (the second ends
#                     with 0, the first runs) where the instance lock's
#                     place (the application's folder in the data folder)
#                     and the folder of the published windows are spoilt by
#                     the user's own leftovers: made 0775 or 0755 (made
#                     private then), TibboLumo.lock a dangling link, a folder
#   lock_strangers    the same where another user spoils the folder of the
#                     published windows (only root can act as two users:
#                     else skipped, status 77): XDG_RUNTIME_DIR unset and
#                     /tmp/vexo-windows-<uid> made by another user,
#                     $XDG_RUNTIME_DIR/vexo-windows made by another user,
#                     XDG_RUNTIME_DIR on a read-only tmpfs; where no place
#                     of the user's own is left at all (no data folder
#                     either), one stderr line says that a second start
#                     will not be caught
#   lock_surroundings one user's starts with other surroundings share one
#                     game: a game started with one XDG_RUNTIME_DIR, then a
#                     start with another one (and, as root, one without
#                     XDG_RUNTIME_DIR, as sudo, su, cron and ssh start
#                     programs; else that part is left out): the later
#                     start ends with 0 and nothing on stderr, raises the
#                     game's window over one that covers it, and no second
#                     window comes
#   unpublished_window  the runtime folder on a tmpfs with no room for the
#                     window's entry (a mount of the case's own, which only
#                     root may make: else skipped, 77): the game shows its
#                     window and says on stderr that the window could not be
#                     published; a second start says at once that the game
#                     runs and why its window cannot be raised, and ends
#                     with 0 (not after the whole wait, with 5)
#   window_manager    on an X server of the case's own (1024 x 768) under a
#                     window manager (openbox): a fresh profile starts
#                     fullscreen over the whole screen; Alt+Enter gives a
#                     window whose frame fits the screen (the picture not
#                     cut), centred, keeping the picture's 4:3, and three further round trips of Alt+Enter
#                     bring back exactly that whole screen and that window
#                     each time; the next start, windowed, fits the same
#                     way; SIGTERM ends each start with 0
#   picture_shape     fullscreen on X servers of the case's own whose screens
#                     are 16:9 (1920 x 1080), 16:10 (1680 x 1050) and 5:4
#                     (1280 x 1024): the game's 4:3 picture keeps its shape,
#                     as large as fits and centred, with black bars beside
#                     it or above and below it (the main menu's play button
#                     is round and as wide as the picture's scale makes
#                     it); a tap where the button shows opens the level
#                     selection
#   few_processes     run by a user held to 1, 2 or 4 processes (ulimit -u;
#                     only root can act as another user, whom the limit
#                     holds: else skipped, status 77): each scripted run
#                     draws its frames and ends by itself with 0, its
#                     profile saved, where the renderer waited for ever for
#                     the threads it could not start
#   stuck_end         the main thread stopped for good after 30 frames
#                     (VEXO_STALL_AFTER_FRAMES, as one stuck in the driver):
#                     SIGTERM still ends the game within a bounded time,
#                     with 0, a line that says so, and its profile saved
#   frozen_start      a start stopped (SIGSTOP) once it holds the instance
#                     lock, before its window: a second start says at once
#                     on stderr that it waits and for how long, and ends
#                     with 5 when the wait (VEXO_INSTANCE_WAIT_SECONDS) is
#                     over; nothing was made; the first, let go on, runs
#   mute_sound_server a sound server that takes the connection and never
#                     answers (PULSE_SERVER, SDL_AUDIODRIVER pulseaudio, then
#                     unset): the window comes while every connection the
#                     game made still waits for an answer (none given up:
#                     the start did not wait for the sound), and SIGTERM
#                     ends the game with 0, its profile saved
#   long_program_path the program and its data.pak in a folder whose path is
#                     longer than the system handles (PATH_MAX), started
#                     from there: it ends by itself with status 1 and says
#                     that the program's folder is not known, not that
#                     data.pak is missing as "/data.pak"
#   processor_limit   under a processor-time limit (ulimit -St) the game,
#                     kept busy, ends at the limit's first signal (SIGXCPU)
#                     with one line saying so, status 0 and its profile
#                     saved, not killed with a core dump (status 152)
#   closed_at_start   on an X server of the case's own, a window closer
#                     (window_closer, beside TESTS_PROGRAM, which runs the
#                     game and stops it meanwhile) destroys the first window
#                     the game makes, as soon as the server has made it (the
#                     renderer's own window, before the renderer starts; on
#                     a busy machine the game may be done with that one
#                     first, and then its own window goes the same way):
#                     the game ends as its close button ends it, by
#                     itself, with status 0, the line of a window destroyed
#                     from outside and its profile saved; no X error, no
#                     rendering failure
#   error_box_8bit    the error box of a start without data.pak on an X
#                     server of the case's own whose screen has 8 bits (a
#                     colour map, no true colours): it is drawn in colours
#                     that show, light text and a button of its own grey on
#                     a dark ground (where SDL's colours taken as pixel
#                     values drew the button and its label black on black);
#                     SIGTERM ends the game with status 1
#   backslash_data    a data folder whose name holds a backslash ("x\y")
#                     beside the folder "x/y", each with a start from
#                     surroundings of its own: two games, each with its own
#                     profile and its own instance lock; the progress in
#                     "x\y" is read and saved there, and a second start of
#                     "x\y" finds the first (ends with 0, no window)
#   broken_pipe       a damaged profile, and standard output and error going
#                     to a pipe whose reader has gone (from the start, or
#                     after the first byte it read): a scripted run ends by
#                     itself with 0, the damaged file kept and the profile
#                     saved (not killed by SIGPIPE, status 141)
#   full_pipe         the same profile, with standard output and error going
#                     to a full pipe nobody reads, and a sound library that
#                     complains of its device: a scripted run ends by itself,
#                     and SIGTERM ends a running game, each with 0 and the
#                     profile saved (where both waited for ever); the pipe's
#                     description the game was given still waits afterwards
#   stopped_play      the game stopped (SIGSTOP) for 30 s and continued: the
#                     play time saved is at most the time it ran less the
#                     stop
#   odd_umask         a start under umask 0277, then 0777, each followed by a
#                     start under 0022: every start runs, holds its lock,
#                     publishes its window and saves (where 0277 spoilt every
#                     later save, and 0777 every later lock and profile); what
#                     they made is usable by its owner; folders of the game
#                     left 000 and a lock file left 0400 by an earlier start
#                     are mended (the lock file kept); a data folder the user
#                     may not enter is told as such, never as a profile that
#                     cannot be read. As a user the permissions hold for (as
#                     root, one the password database does not know)
set -euo pipefail

# Each case runs in a session of its own, so in a process group of its own:
# the game, a box a child of the game draws, a server of the case's. Once the
# case has ended, passed or failed, the whole group is killed: a process left
# running would keep CTest's output pipe open (CTest then waits for its
# timeout) and whatever else it inherited, and its windows would stay on the
# display of the tests after it.
if [ -z "${GAME_PROCESS_CASE:-}" ]; then
  # A background job of this shell leads no group: setsid makes it a session
  # leader without a fork, so its pid names the group.
  GAME_PROCESS_CASE=1 setsid bash "$0" "$@" &
  group=$!
  trap 'kill -KILL -- "-$group" 2>/dev/null || true' EXIT
  trap 'exit 143' TERM INT HUP
  status=0
  wait "$group" || status=$?
  exit "$status"
fi
[ "$(ps -o sid= -p $$ | tr -d ' ')" = $$ ] || { echo "FAIL: the case runs in no session of its own" >&2; exit 1; }

case_name=$1
program=$2
work=$3
tests_program=${4:-}

rm -rf "$work"
mkdir -p "$work/data" "$work/cwd"
# The runtime folder lies in the temporary folder, not in the build tree, so
# that its depth does not hang on where the tree was checked out
# (deep_runtime makes a deep one on purpose).
run=$(mktemp -d "${TMPDIR:-/tmp}/vexo-run.XXXXXX")
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$run" SDL_AUDIODRIVER=dummy VEXO_NO_DIALOGS=1
unset VEXO_QUIT_AFTER_FRAMES
profile="$work/data/TibboLumo/tibbolumo/profile.dat"
cd "$work/cwd"

fail() {
  echo "FAIL: $*" >&2
  exit 1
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

# The X servers of a case's own come from the one helper every script uses,
# which hands out a display only once its own server answers there.
. "$(dirname "$0")/../../../scripts/xvfb.sh"

# A failed case leaves no game running (CTest would wait for its output).
trap 'jobs -p | xargs -r kill -KILL 2>/dev/null || true; stop_xvfb 2>/dev/null || true; rm -rf "$run"' EXIT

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
# given as an extended regular expression.
wait_window() {
  local deadline=$((SECONDS + 120))
  until windows | grep -Eq "^$1\$"; do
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

# Sends SIGTERM (or the signal given second) and expects exit status 0.
terminate() {
  kill -"${2:-TERM}" "$1"
  local status=0
  wait "$1" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status after SIG${2:-TERM}"
}

# True once this case's game has published a window (also where no X
# server shows it): an entry beside the sockets of the published windows.
published() {
  ls "$XDG_RUNTIME_DIR/vexo-windows" 2>/dev/null | grep -q '\.win$'
}

# The display the suite runs on must answer before anything counts on it.
xdpyinfo >/dev/null 2>&1 || fail "the display ${DISPLAY:-(none)} does not answer"
desktop=$(xwininfo -root | sed -n 's/^ *-geometry *\([0-9]*x[0-9]*\).*/\1/p')
desktop_width=${desktop%x*}
desktop_height=${desktop#*x}

# A user the password database does not know ($user) and a place of that
# user's own ($place, with app/ holding a copy of the program and its package,
# run/ and cwd/): the tree may lie below a folder only its owner may enter (a
# clone in a `mktemp -d` folder).
# The program copied to a folder of the case's own beside a data.pak packed
# again from $pack/common once the case has changed what it wants there
# (repack_program).
unpack_program() {
  mkdir -p "$work/app" "$work/pack"
  cp "$program" "$work/app/"
  (cd "$work/pack" && cmake -E tar xf "$(dirname "$program")/data.pak")
  program="$work/app/$(basename "$program")"
  pack="$work/pack"
}
repack_program() {
  (cd "$pack" && cmake -E tar cf "$work/app/data.pak" --format=zip common)
}

stranger_place() {
  user=4242
  while getent passwd "$user" >/dev/null; do user=$((user + 1)); done
  place=$(mktemp -d "${TMPDIR:-/tmp}/tibbolumo-$1.XXXXXX")
  trap 'jobs -p | xargs -r kill -KILL 2>/dev/null || true; rm -rf "$place" "$run"' EXIT
  chmod 755 "$place"
  mkdir "$place/app" "$place/run" "$place/cwd"
  cp "$program" "$(dirname "$program")/data.pak" "$place/app/"
}

case "$case_name" in
fullscreen_round)
  [ -n "$tests_program" ] || fail "the application tests are needed"
  "$program" &
  pid=$!
  wait_window "${desktop_width}x${desktop_height}\\+0\\+0"
  terminate "$pid"
  [ -f "$profile" ] || fail "no profile saved"
  [ "$(fullscreen_byte)" = 1 ] || fail "fullscreen $(fullscreen_byte) after a fullscreen run"
  TIBBOLUMO_TEST_DATA_HOME="$work/data" "$tests_program" \
    --gtest_filter='Application.AFreshProfileStartsFullscreenOnTheSplashScreenAndAltEnterGivesACentredWindow' >"$work/toggle.log" 2>&1 ||
    { cat "$work/toggle.log" >&2; fail "the Alt+Enter run failed"; }
  [ "$(fullscreen_byte)" = 0 ] || fail "fullscreen $(fullscreen_byte) after Alt+Enter"
  "$program" &
  pid=$!
  # Centred: the frame's left and top are (desktop - window) / 2 with the frame.
  wait_window "1024x768\\+[0-9]+\\+[0-9]+"
  geometry=$(windows | head -n 1)
  x=${geometry#*+}
  x=${x%%+*}
  [ $((x - (desktop_width - 1024) / 2)) -le 8 ] && [ $(((desktop_width - 1024) / 2 - x)) -le 8 ] ||
    fail "window at $geometry is not centred"
  terminate "$pid"
  [ "$(fullscreen_byte)" = 0 ] || fail "fullscreen $(fullscreen_byte) after a windowed run"
  ;;
second_start | deep_runtime)
  if [ "$case_name" = deep_runtime ]; then
    XDG_RUNTIME_DIR="$run/$(printf 'r%.0s' $(seq 1 90))"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
  fi
  "$program" &
  pid=$!
  wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+"
  # It ends by itself (a generous limit: how fast is not this check's
  # business, and a busy machine is slow).
  start=$(date +%s%N)
  status=0
  timeout 120 "$program" || status=$?
  took=$((($(date +%s%N) - start) / 1000000))
  [ "$status" -ne 124 ] || fail "gave up waiting for the second start to end after $took ms"
  [ "$status" -eq 0 ] || fail "second start ended with $status"
  [ "$(windows | wc -l)" -eq 1 ] || fail "more than one window"
  [ ! -e "$profile" ] || fail "the second start wrote the profile"
  terminate "$pid"
  [ -f "$profile" ] || fail "the first start saved no profile"
  ;;
after_crash)
  "$program" &
  pid=$!
  wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+"
  { kill -KILL "$pid" && wait "$pid"; } 2>/dev/null || true
  # The X server drops the dead window a moment later.
  no_windows() { [ -z "$(windows)" ]; }
  wait_until "the killed game's window to go" no_windows
  "$program" &
  pid=$!
  wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+"
  terminate "$pid"
  ;;
bad_game_file)
  # A data.pak whose game file is not a game file.
  unpack_program
  printf '<Flow Start="Title"/>' >"$pack/common/data/tibbolumo.game"
  repack_program
  for command_line in "Starter" "starter" " Starter" "Starter x"; do
    status=0
    # "Starter x" is given as two arguments, joined into one command line.
    if [ "$command_line" = "Starter x" ]; then
      "$program" Starter x 2>"$work/stderr" || status=$?
    else
      "$program" "$command_line" 2>"$work/stderr" || status=$?
    fi
    [ "$status" -eq 1 ] || fail "\"$command_line\": exit status $status"
    [ "$(grep -c -F -x -e 'In: TibboLumoApplication::DoInitialize' -e 'Description: Failed to load root game resource' \
         -e 'Resource: data/tibbolumo.game' "$work/stderr")" -ge 3 ] || { cat "$work/stderr" >&2; fail "\"$command_line\": the error's lines are missing"; }
    if [ "$command_line" = "Starter" ]; then
      ! grep -qF 'catch(const GluckBadResource &gluck)' "$work/stderr" || fail "\"Starter\" showed the box"
    else
      grep -qF 'catch(const GluckBadResource &gluck)' "$work/stderr" || fail "\"$command_line\" showed no box"
    fi
  done
  [ -z "$(windows)" ] || fail "a window outlived the failed start"
  ;;
missing_sizes)
  # A data.pak with a game file that names no sizes, and no sizes file.
  unpack_program
  printf '<Game><ScreenFlow><Resource Path="data/flow/tibbolumo.flow"/></ScreenFlow></Game>' \
    >"$pack/common/data/tibbolumo.game"
  rm -f "$pack/common/data/sizes.xml"
  repack_program
  status=0
  "$program" Starter 2>"$work/stderr" || status=$?
  [ "$status" -eq 2 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
  grep -qxF 'In: SizeManager::SizeManager' "$work/stderr" || { cat "$work/stderr" >&2; fail "not the design sizes' error"; }
  ;;
bad_flow)
  # A data.pak whose screen flow starts at an entry it does not have: the
  # game could never show anything, so it ends by itself as for any bad
  # resource (exit 1, the error's lines and its box's caption on stderr),
  # naming the flow file and the entry, and leaves no window behind. The
  # bound only stops a game that would run on with an empty window.
  unpack_program
  sed -i 's/<Flow Start="[^"]*"/<Flow Start="Nowhere"/' "$pack/common/data/flow/tibbolumo.flow"
  grep -qF '<Flow Start="Nowhere"' "$pack/common/data/flow/tibbolumo.flow" || fail "no start entry to change"
  repack_program
  status=0
  timeout -s KILL 120 "$program" 2>"$work/stderr" || status=$?
  [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
  [ "$(grep -c -F -x -e 'In: game::services::ScreenSwitcher::Start' \
       -e 'Description: the start entry "Nowhere" is no entry of the flow' \
       -e 'Resource: data/flow/tibbolumo.flow' "$work/stderr")" -ge 3 ] ||
    { cat "$work/stderr" >&2; fail "the error's lines are missing"; }
  grep -qF 'catch(const GluckBadResource &gluck)' "$work/stderr" || { cat "$work/stderr" >&2; fail "no box"; }
  [ -z "$(windows)" ] || fail "a window outlived the failed start"
  ;;
damaged_packages)
  pak="$(dirname "$program")/data.pak"
  mkdir -p "$work/app" "$work/unpacked"
  cp "$program" "$work/app/"
  (cd "$work/unpacked" && cmake -E tar xf "$pak")
  # data.pak without the file given, packed again from the unpacked tree.
  without() {
    rm -rf "$work/app/data.pak" "$work/pack"
    cp -r "$work/unpacked" "$work/pack"
    rm "$work/pack/common/$1"
    (cd "$work/pack" && cmake -E tar cf "$work/app/data.pak" --format=zip common)
  }
  size=$(stat -c %s "$pak")
  for variant in cut emptied data/tibbolumo.game data/flow/tibbolumo.flow data/strings/en.strings \
                 data/levels/levels.list data/settings.xml data/sounds/sounds.xml data/fonts/DejaVuSans.ttf; do
    case "$variant" in
    cut) head -c $((size / 2)) "$pak" >"$work/app/data.pak" ;;
    emptied) : >"$work/app/data.pak" ;;
    *) without "$variant" ;;
    esac
    for scripted in VEXO_QUIT_AFTER_FRAMES=100000 VEXO_NO_DIALOGS=1; do
      status=0
      env -u VEXO_NO_DIALOGS "$scripted" timeout 120 "$work/app/tibbolumo" 2>"$work/stderr" || status=$?
      case "$status" in
      1) caption='catch(const GluckBadResource &gluck)' ;;
      2) caption='catch(const Gluck &gluck)' ;;
      *) cat "$work/stderr" >&2; fail "$variant, $scripted: exit status $status" ;;
      esac
      grep -q '^Description: ' "$work/stderr" || { cat "$work/stderr" >&2; fail "$variant, $scripted: no error on stderr"; }
      grep -qF "$caption: In: " "$work/stderr" || { cat "$work/stderr" >&2; fail "$variant, $scripted: no box text on stderr"; }
    done
  done
  [ -z "$(windows)" ] || fail "a window outlived a failed start"
  ;;
named_faults)
  pak="$(dirname "$program")/data.pak"
  mkdir -p "$work/app" "$work/unpacked"
  cp "$program" "$work/app/"
  (cd "$work/unpacked" && cmake -E tar xf "$pak")
  # Each case: how the package is damaged, then the "Resource: " line and
  # the "Description: " line stderr must hold (extended expressions). A
  # member whose stored bytes no longer match its checksum (flip: one byte
  # flipped; cut: its bytes end halfway, its entry kept) is also named as
  # damage to the package, in the package's own line.
  while IFS='|' read -r how resource description; do
    rm -rf "$work/pack" "$work/app/data.pak"
    cp -r "$work/unpacked" "$work/pack"
    case "$how" in
    empty:*) : >"$work/pack/common/${how#empty:}" ;;
    esac
    (cd "$work/pack" && cmake -E tar cf "$work/app/data.pak" --format=zip common)
    size=$(stat -c %s "$work/app/data.pak")
    case "$how" in
    cut) head -c $((size / 2)) "$work/app/data.pak" >"$work/cut.pak" && mv "$work/cut.pak" "$work/app/data.pak" ;;
    emptied) : >"$work/app/data.pak" ;;
    flip:* | cut:*)
      python3 "$(dirname "$0")/damage_member.py" "$work/app/data.pak" "common/${how#*:}" "${how%%:*}" ||
        fail "$how: the package could not be damaged"
      ;;
    esac
    status=0
    VEXO_QUIT_AFTER_FRAMES=100000 timeout 180 "$work/app/tibbolumo" 2>"$work/stderr" || status=$?
    [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "$how: exit status $status"; }
    grep -qxE "Resource: $resource" "$work/stderr" || { cat "$work/stderr" >&2; fail "$how: $resource is not named"; }
    grep -qxE "Description: $description" "$work/stderr" ||
      { cat "$work/stderr" >&2; fail "$how: no \"$description\""; }
    grep -qF 'catch(const GluckBadResource &gluck): In: ' "$work/stderr" || { cat "$work/stderr" >&2; fail "$how: no box"; }
    case "$how" in
    flip:* | cut:*)
      grep -qxF "data.pak is damaged (${how#*:}): reinstall the game" "$work/stderr" ||
        { cat "$work/stderr" >&2; fail "$how: the package's damage is not named"; }
      ;;
    *)
      ! grep -q 'is damaged' "$work/stderr" || { cat "$work/stderr" >&2; fail "$how: damage named that is not there"; }
      ;;
    esac
  done <<'CASES'
cut|/.*/app/data\.pak|Not a readable ZIP: .+
emptied|/.*/app/data\.pak|Not a readable ZIP: .+
flip:data/fonts/DejaVuSans.ttf|data/fonts/DejaVuSans\.ttf|Failed to load TrueType font face\.
cut:data/fonts/DejaVuSans.ttf|data/fonts/DejaVuSans\.ttf|Failed to load TrueType font face\.
flip:data/splash/logo2.png|data/splash/logo2|Couldn't load texture "data/splash/logo2"
cut:data/splash/logo2.png|data/splash/logo2|Couldn't load texture "data/splash/logo2"
empty:data/fonts/title.font|data/fonts/title\.font|load\(\) failed
CASES
  [ -z "$(windows)" ] || fail "a window outlived a failed start"
  ;;
silent_losses)
  pak="$(dirname "$program")/data.pak"
  mkdir -p "$work/app" "$work/unpacked"
  cp "$program" "$work/app/"
  (cd "$work/unpacked" && cmake -E tar xf "$pak")
  # Each case: the file damaged, how, and the line stderr must hold once.
  while IFS='|' read -r file how line; do
    rm -rf "$work/app/data.pak" "$work/pack"
    cp -r "$work/unpacked" "$work/pack"
    case "$how" in
    junk) printf 'not what it should be' >"$work/pack/common/$file" ;;
    width) sed -i 's/Width="960"/Width="wide"/' "$work/pack/common/$file" ;;
    esac
    (cd "$work/pack" && cmake -E tar cf "$work/app/data.pak" --format=zip common)
    case "$how" in
    flip | cut)
      python3 "$(dirname "$0")/damage_member.py" "$work/app/data.pak" "common/$file" "$how" ||
        fail "$file: the package could not be damaged"
      ;;
    esac
    status=0
    if [ "$file" = data/sizes.xml ]; then
      # The field's size is read when a level is first laid out: a level
      # stepped over the same package.
      timeout 180 "$(dirname "$program")/../tests/levelstep" --pak "$work/app/data.pak" \
        "$work/unpacked/common/data/levels/level1.xml" 5 >/dev/null 2>"$work/stderr" || status=$?
    else
      # The game runs on until the line is there (the menu's music starts
      # once the splash has gone, however long its pictures take), and for
      # a damaged member until the damage is named too (by a read, or by the
      # package's check, which runs beside the game and may come later on a
      # busy machine), then it is asked to end.
      "$work/app/tibbolumo" 2>"$work/stderr" &
      pid=$!
      named() {
        if grep -qE "$line" "$work/stderr"; then
          case "$how" in
          flip | cut) grep -qxF "data.pak is damaged ($file): reinstall the game" "$work/stderr" && return 0 ;;
          *) return 0 ;;
          esac
        fi
        kill -0 "$pid" 2>/dev/null || { cat "$work/stderr" >&2; fail "$file: the game ended without naming it"; }
        return 1
      }
      wait_until "$file to be named on stderr" named
      kill -0 "$pid" 2>/dev/null || { cat "$work/stderr" >&2; fail "$file: the game did not run on"; }
      kill -TERM "$pid"
      wait "$pid" || true
    fi
    [ "$status" = 0 ] || { cat "$work/stderr" >&2; fail "$file: exit status $status"; }
    count=$(grep -cE "$line" "$work/stderr" || true)
    [ "$count" = 1 ] || { cat "$work/stderr" >&2; fail "$file: \"$line\" on stderr $count times, not once"; }
    # A member whose bytes do not match its checksum is named as damage to
    # the package, once, whether the package's check or a read found it.
    damage="data.pak is damaged ($file): reinstall the game"
    count=$(grep -cxF "$damage" "$work/stderr" || true)
    case "$how" in
    flip | cut) [ "$count" = 1 ] || { cat "$work/stderr" >&2; fail "$file, $how: \"$damage\" on stderr $count times, not once"; } ;;
    *) [ "$count" = 0 ] || { cat "$work/stderr" >&2; fail "$file, $how: damage named that is not there"; } ;;
    esac
  done <<'CASES'
data/game/fx.ptc|junk|^mp::ParticleSystem::load_file: .*fx\.ptc: 
data/game/fx.ptc|flip|^mp::ParticleSystem::load_file: .*fx\.ptc: 
data/music/main_theme.mp3|junk|^vexo::noise::MusicPlayer: the track ".*main_theme" is silent
data/music/main_theme.mp3|flip|^vexo::noise::MusicPlayer: the track ".*main_theme" is silent
data/music/main_theme.mp3|cut|^vexo::noise::MusicPlayer: the track ".*main_theme" is silent
data/levels/level1.xml|flip|^data\.pak is damaged \(data/levels/level1\.xml\): reinstall the game$
data/balance.xml|junk|^Balance: data/balance\.xml not read, the built-in constants stay: 
data/sizes.xml|width|^SizeManager: data/sizes\.xml: GameField Width "wide" is not a number
CASES
  ;;
launches)
  mkdir -p "$work/app/fscommand" "$work/bin"
  cp "$program" "$(dirname "$program")/data.pak" "$work/app/"
  printf '[InternetShortcut]\r\nURL=https://example.org/play?a=1;b $(x)\r\n' >"$work/app/play.url"
  printf '#!/bin/sh\ntouch "%s/wgame_ran"\n' "$work" >"$work/app/fscommand/wgame.exe"
  printf '#!/bin/sh\nprintf "%%s\\n" "$#" "$@" >>"%s/xdg_open.log"\n' "$work" >"$work/bin/xdg-open"
  chmod +x "$work/app/fscommand/wgame.exe" "$work/bin/xdg-open"
  status=0
  PATH="$work/bin:$PATH" VEXO_QUIT_AFTER_FRAMES=5 "$work/app/tibbolumo" 2>"$work/stderr" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
  # xdg-open runs as a child of its own, perhaps still after the game ended.
  wait_until "xdg-open to run" test -f "$work/xdg_open.log"
  [ "$(cat "$work/xdg_open.log" 2>/dev/null)" = $'1\nhttps://example.org/play?a=1;b $(x)' ] ||
    fail "xdg-open got: $(cat "$work/xdg_open.log" 2>/dev/null)"
  [ ! -e "$work/wgame_ran" ] || fail "wgame.exe ran"
  [ -f "$profile" ] || fail "no profile saved"
  ;;
no_display)
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 120 "$program" 2>"$work/stderr" || status=$?
  [ "$status" -ne 124 ] || fail "gave up waiting for the start without a display to end after 120 s"
  [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
  [ "$(cat "$work/stderr")" = "no display: set DISPLAY or start a desktop session" ] ||
    { cat "$work/stderr" >&2; fail "not the no-display line alone on stderr"; }
  [ ! -e "$profile" ] || fail "a profile was written"
  ! published || fail "a window was made"
  ;;
offscreen_ends)
  for way in frames TERM HUP; do
    rm -rf "$work/data" "$run"
    mkdir -p "$work/data" "$run"
    chmod 700 "$run"
    status=0
    if [ "$way" = frames ]; then
      env -u DISPLAY -u VEXO_NO_DIALOGS SDL_VIDEODRIVER=offscreen VEXO_QUIT_AFTER_FRAMES=60 timeout 180 "$program" \
        2>"$work/stderr" || status=$?
    else
      env -u DISPLAY SDL_VIDEODRIVER=offscreen "$program" 2>"$work/stderr" &
      pid=$!
      wait_until "the game to publish its window" published
      if [ "$way" = TERM ]; then
        # A start on the display meanwhile cannot show that game: it says
        # so, naming the process and the driver, and ends with 0.
        second=0
        timeout 120 "$program" 2>"$work/second.stderr" || second=$?
        [ "$second" -eq 0 ] || { cat "$work/second.stderr" >&2; fail "the second start: exit status $second"; }
        grep -qxF "TibboLumo runs already (process $pid) on the video driver \"offscreen\", which shows its window to nobody: this start cannot raise it, and ends (end that process to play here)" \
          "$work/second.stderr" || { cat "$work/second.stderr" >&2; fail "the second start did not say why it ends"; }
        ! windows | grep -q . || fail "the second start made a window"
      fi
      kill -"$way" "$pid"
      wait "$pid" || status=$?
    fi
    [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$way: exit status $status"; }
    [ -f "$profile" ] || fail "$way: no profile saved"
  done
  ;;
signals)
  for signal in INT HUP; do
    rm -f "$profile"
    # A background job of a script starts with SIGINT ignored: given back.
    env --default-signal=INT "$program" &
    pid=$!
    wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+"
    terminate "$pid" "$signal"
    [ -f "$profile" ] || fail "SIG$signal: no profile saved"
  done
  ;;
named_failures)
  mkdir -p "$work/app"
  cp "$program" "$work/app/"
  while IFS='|' read -r how expected line; do
    status=0
    case "$how" in
    driver) env SDL_VIDEODRIVER=bogus timeout 120 "$program" 2>"$work/stderr" || status=$? ;;
    server) env -u SDL_VIDEODRIVER DISPLAY=:987 timeout 120 "$program" 2>"$work/stderr" || status=$? ;;
    package) VEXO_NO_DIALOGS=1 timeout 120 "$work/app/tibbolumo" 2>"$work/stderr" || status=$? ;;
    # Mesa's drivers offer no more than the version this names: a driver too
    # old for the game, on any machine with Mesa.
    opengl) MESA_GL_VERSION_OVERRIDE=2.1 timeout 120 "$program" 2>"$work/stderr" || status=$? ;;
    # An OpenGL driver that does not load: Mesa's library then asks the X
    # server to draw, which refuses.
    gl_drivers) LIBGL_DRIVERS_PATH=/nonexistent timeout 120 "$program" 2>"$work/stderr" || status=$? ;;
    gallium) GALLIUM_DRIVER=nosuch timeout 120 "$program" 2>"$work/stderr" || status=$? ;;
    esac
    [ "$status" -eq "$expected" ] || { cat "$work/stderr" >&2; fail "$how: exit status $status"; }
    grep -qE "$line" "$work/stderr" || { cat "$work/stderr" >&2; fail "$how: no \"$line\""; }
    ! grep -qF 'set DISPLAY' "$work/stderr" || { cat "$work/stderr" >&2; fail "$how: told to set DISPLAY"; }
    ! grep -qiE 'destroyed (from outside|by another program)' "$work/stderr" ||
      { cat "$work/stderr" >&2; fail "$how: told as a window destroyed by another program"; }
  done <<CASES
driver|1|^no display: the video driver "bogus" named by SDL_VIDEODRIVER did not start: 
server|1|^no display: the X server of the display ":987" \\(DISPLAY\\) did not accept the connection: .+ \\(SDL: .+\\)$
opengl|2|^Description: No rendering hardware could be started: OpenGL 2\\.1 .+ found, OpenGL 3\\.3 core needed\$
gl_drivers|2|^Description: No rendering hardware could be started: the OpenGL driver did not start: .*LIBGL_DRIVERS_PATH=/nonexistent.*OpenGL 3\\.3 core needed\$
gallium|2|^Description: No rendering hardware could be started: the OpenGL driver did not start: .*GALLIUM_DRIVER=nosuch.*OpenGL 3\\.3 core needed\$
package|1|^Description: The game's data package is missing: no data\\.pak in the program's folder\$
CASES
  grep -qxF "Resource: $work/app/data.pak" "$work/stderr" || { cat "$work/stderr" >&2; fail "package: not named with its path"; }
  ;;
display_lost)
  for way in close kill server; do
    rm -rf "$work/data"
    mkdir -p "$work/data"
    if [ "$way" = server ]; then
      # A display of the case's own, ended under the game.
      start_own_xvfb -screen 0 1024x768x24 -noreset || fail "no X server of the case's own"
      DISPLAY="$xvfb_display" "$program" 2>"$work/stderr" &
      pid=$!
      wait_until "the game to publish its window" published
      own_window() { DISPLAY="$xvfb_display" xdotool search --name '^TibboLumo$' >/dev/null 2>&1; }
      wait_until "the game's window on the case's display" own_window
      stop_xvfb
    else
      "$program" 2>"$work/stderr" &
      pid=$!
      wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+"
      # xdotool ends with Xlib's error where a window of another test goes
      # while it reads the windows' properties: it is asked again.
      game_window() { id=$(xdotool search --all --pid "$pid" --name '^TibboLumo$' 2>/dev/null | head -n 1) && [ -n "$id" ]; }
      wait_until "$way: the game's window to be found" game_window
      xdotool "window$way" "$id"
    fi
    status=0
    wait "$pid" || status=$?
    if [ "$way" = close ]; then
      [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$way: exit status $status"; }
      grep -qF 'A window of the program was destroyed from outside' "$work/stderr" ||
        { cat "$work/stderr" >&2; fail "$way: no line says why the game ends"; }
    else
      [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "$way: exit status $status"; }
      grep -qE '^The connection to the display ".+" was lost' "$work/stderr" ||
        { cat "$work/stderr" >&2; fail "$way: no line says why the game ends"; }
    fi
    [ -f "$profile" ] || { cat "$work/stderr" >&2; fail "$way: no profile saved"; }
  done
  ;;
closed_at_start)
  start_xvfb -screen 0 1024x768x24 -noreset || fail "no X server of the case's own"
  # The closer runs the game, stopped while the closer destroys the window.
  status=0
  timeout 120 "$(dirname "$tests_program")/window_closer" "$program" >"$work/closer" 2>"$work/stderr" || status=$?
  grep -q '^destroyed ' "$work/closer" || fail "the window closer destroyed nothing ($(cat "$work/closer"))"
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
  [ "$(cat "$work/stderr")" = "A window of the program was destroyed from outside: it is closed" ] ||
    { cat "$work/stderr" >&2; fail "not the line of a window destroyed from outside alone on stderr"; }
  [ -f "$profile" ] || fail "no profile saved"
  stop_xvfb
  ;;
hidden_idle)
  # How long the game's threads (the main loop, and those that draw for it)
  # wanted the processor in a second of its life: nanoseconds on it plus
  # waiting for it, so that a game starved by a busy machine still counts as
  # busy.
  wanted_ns() {
    local sum=0 on waiting rest task
    for task in /proc/"$pid"/task/*/schedstat; do
      read -r on waiting rest <"$task" 2>/dev/null || continue
      sum=$((sum + on + waiting))
    done
    echo "$sum"
  }
  quiet_second() {
    local before after
    before=$(wanted_ns)
    sleep 1
    after=$(wanted_ns)
    # Under a core's worth: a game that draws into its hidden window keeps
    # more than one busy (its own thread and those that draw for it).
    [ $((after - before)) -lt 1000000000 ]
  }
  # Three quiet seconds in a row (the start's loading may leave the loop
  # waiting for pictures for a moment).
  quiet() { quiet_second && quiet_second && quiet_second; }
  # The window's map state as the server has it (IsViewable, IsUnMapped).
  map_state() { xwininfo -id "$id" 2>/dev/null | sed -n 's/^ *Map State: *//p'; }
  # The game has shown its window: the server maps it (the window exists,
  # unmapped, from the start's first steps on).
  viewable() { [ "$(map_state)" = IsViewable ]; }
  # The game draws into its window: it shows more than one colour.
  drawn() {
    local shown
    shown=$(xwd -silent -id "$id" 2>/dev/null | python3 "$(dirname "$0")/xwd_colours.py") &&
      [ "$(wc -l <<<"$shown")" -gt 1 ]
  }
  # The player hides the window as soon as it shows, while the game starts,
  # and once the game has drawn into it: it stays hidden either way (the
  # game does not show it again) and the game goes quiet.
  for moment in at_once later; do
    rm -rf "$work/data"
    mkdir -p "$work/data"
    "$program" 2>"$work/stderr" &
    pid=$!
    game_window() { id=$(xdotool search --all --pid "$pid" --name '^TibboLumo$' 2>/dev/null | head -n 1) && [ -n "$id" ]; }
    wait_until "$moment: the game's window to be found" game_window
    wait_until "$moment: the game's window to show" viewable
    [ "$moment" = at_once ] || wait_until "$moment: the game to draw into its window" drawn
    xdotool windowunmap "$id"
    wait_until "$moment: three seconds of the hidden game wanting under 1 s of processor time each" quiet
    [ "$(map_state)" = IsUnMapped ] || fail "$moment: the hidden window was shown again ($(map_state))"
    xdotool windowmap "$id"
    kill -0 "$pid" || fail "$moment: the game ended while hidden"
    terminate "$pid"
  done
  ;;
window_choice)
  # On an X server of the case's own: the keys that answer the dialog reach
  # it wherever the display's focus is, and no other test's window takes it.
  start_xvfb -screen 0 1280x1024x24 || fail "no X server of the case's own"
  desktop_width=1280
  desktop_height=1024
  # The game's window once it has shown its first screen (the window mode
  # is set before that): "WIDTH HEIGHT", viewable.
  shown_window() {
    local id
    grep -q '^shown ' "$work/screens" 2>/dev/null || return 1
    id=$(xdotool search --all --pid "$pid" --name '^TibboLumo$' 2>/dev/null | head -n 1) && [ -n "$id" ] || return 1
    xwininfo -id "$id" 2>/dev/null | awk '/^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} /Map State: IsViewable/ {v=1}
      END {if (v) print w, h; else exit 1}'
  }
  has_window() { shown_window >/dev/null; }
  # Starts the game with the arguments given, waits for its first screen
  # and expects a window smaller than the screen; SIGTERM ends it.
  expect_window() {
    local what=$1 size w h
    shift
    rm -f "$work/screens"
    TIBBOLUMO_SCREEN_LOG="$work/screens" "$@" 2>>"$work/stderr" &
    pid=$!
    answer_dialog
    wait_until "$what: the game's first screen" has_window
    size=$(shown_window)
    read -r w h <<<"$size"
    [ "$w" -lt "$desktop_width" ] && [ "$h" -lt "$desktop_height" ] ||
      fail "$what: a window of $w x $h on a screen of $desktop_width x $desktop_height, not a window"
    terminate "$pid"
    [ "$(fullscreen_byte)" = 0 ] || fail "$what: the profile keeps fullscreen $(fullscreen_byte)"
  }
  answer_dialog() { :; }
  expect_window "-nofullscreen on a fresh profile" "$program" -nofullscreen
  expect_window "the start after -nofullscreen" "$program"
  # The dialog, worked by its keys: the focus starts on the window-mode row
  # (the only adapter's list holds one entry, so it takes no focus).
  dialog_window() { dialog=$(xdotool search --all --onlyvisible --pid "$pid" --name '^TibboLumo video settings$' 2>/dev/null | head -n 1) && [ -n "$dialog" ]; }
  dialog_keys=""
  answer_dialog() {
    local at x y w h status
    # A start that ends before its dialog shows says how.
    dialog_or_end() { dialog_window || ! kill -0 "$pid" 2>/dev/null; }
    wait_until "the video-settings dialog" dialog_or_end
    if ! dialog_window; then
      status=0
      wait "$pid" || status=$?
      fail "$what: the game ended with $status before its dialog showed (stderr: $(cat "$work/stderr"))"
    fi
    at=$(xwininfo -id "$dialog" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
      /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}')
    read -r x y w h <<<"$at"
    local dx=$((2 * x + w - desktop_width)) dy=$((2 * y + h - desktop_height))
    [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] ||
      fail "the dialog at $x, $y ($w x $h) is not in the middle of a screen of $desktop_width x $desktop_height"
    # Sent to the dialog's window. Return's press ends the dialog, and its
    # window with it: the release finds no window (an X error of xdotool's),
    # and where xdotool pressed it on the server (the dialog had the focus)
    # the key would stay down there, to press the next dialog's OK as soon
    # as that one takes the focus: it is let go on the server.
    for key in $dialog_keys; do
      xdotool key --window "$dialog" "$key"
    done
    xdotool key --window "$dialog" Return 2>/dev/null || true
    xdotool keyup Return 2>/dev/null || true
  }
  rm -rf "$work/data"
  mkdir -p "$work/data"
  dialog_keys=Up
  expect_window "\"No (Window mode)\" and OK in the dialog" env -u VEXO_NO_DIALOGS "$program" settings
  dialog_keys=""
  expect_window "OK in the dialog after a windowed run" env -u VEXO_NO_DIALOGS "$program" settings
  stop_xvfb
  ;;
settings_dialog)
  # The dialog is shown only where someone may answer it: not scripted.
  env -u VEXO_NO_DIALOGS "$program" settings 2>"$work/stderr" &
  pid=$!
  dialog_up() { xdotool search --all --pid "$pid" --name '^TibboLumo video settings$' >/dev/null 2>&1; }
  wait_until "the video-settings dialog with the package's title" dialog_up
  terminate "$pid"
  ! grep -q 'No rendering hardware' "$work/stderr" || { cat "$work/stderr" >&2; fail "an error after SIGTERM"; }
  [ -f "$profile" ] || fail "no profile saved"
  ;;
error_box_goes)
  mkdir -p "$work/app" "$work/bin"
  cp "$program" "$work/app/"
  # Where SDL asks zenity for the box: a stand-in that shows the box's
  # caption in a window, as zenity would, and waits for an answer.
  cat >"$work/bin/zenity" <<'STANDIN'
#!/bin/sh
title=""
while [ $# -gt 0 ]; do
  if [ "$1" = --title ] && [ $# -gt 1 ]; then title=$2; fi
  shift
done
exec xmessage -title "$title" "a stand-in for zenity"
STANDIN
  chmod +x "$work/bin/zenity"
  # A window of the box's caption on the case's own server: nothing else
  # draws there, so it is this game's box, whoever draws it.
  box_windows() { DISPLAY="$box_display" xwininfo -root -children; }
  # True while the process runs (a zombie waiting for this shell ran out).
  running() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) && [ "${state:0:1}" != Z ]
  }
  box_up() {
    local windows
    windows=$(box_windows 2>/dev/null) || return 1
    grep -qF '"catch(const ' <<<"$windows" && return 0
    running "$pid" || { cat "$work/stderr" >&2; fail "$fonts: the game ended without showing its box"; }
    return 1
  }
  # The box's window and the process that drew it (a child of the game, or
  # the stand-in) are gone.
  box_gone() {
    local windows
    windows=$(box_windows 2>/dev/null) || fail "$fonts: the case's X server went away"
    ! grep -qF '"catch(const ' <<<"$windows" &&
      ! pgrep -s $$ -f "^($work/app/tibbolumo|xmessage -title )" >/dev/null
  }
  for fonts in core built-in; do
    case "$fonts" in
    core) font_path=/usr/share/fonts/X11/misc,built-ins ;;
    built-in) font_path=built-ins ;;
    esac
    # -noreset, as a desktop's server that its session's clients keep up:
    # without it the server resets whenever its last client leaves (the
    # check's own xdpyinfo and xwininfo, each a client for a moment), and a
    # reset closes every connection, also one that a starting game has just
    # opened and not yet set up; the game then finds no display.
    start_own_xvfb -screen 0 1024x768x24 -noreset -fp "$font_path" || fail "$fonts: no X server of the case's own"
    box_display="$xvfb_display"
    env -u VEXO_NO_DIALOGS DISPLAY="$box_display" PATH="$work/bin:$PATH" "$work/app/tibbolumo" 2>"$work/stderr" &
    pid=$!
    wait_until "$fonts: the error box" box_up
    kill -TERM "$pid"
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "$fonts: exit status $status"; }
    wait_until "$fonts: the error box to go with the game" box_gone
    stop_xvfb
  done
  ;;
error_box_8bit)
  mkdir -p "$work/app"
  cp "$program" "$work/app/"
  start_xvfb -screen 0 1024x768x8 -noreset || fail "no X server of the case's own"
  env -u VEXO_NO_DIALOGS "$work/app/tibbolumo" 2>"$work/stderr" &
  pid=$!
  box_id() { xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "catch(const .*/\1/p' | head -n 1; }
  box_up() { [ -n "$(box_id)" ]; }
  wait_until "the error box" box_up
  # The box's colours as the screen shows them, through the colour map its
  # picture comes with: light text, a grey button and a dark ground.
  box_shows() {
    local shown
    shown=$(xwd -silent -id "$(box_id)" 2>/dev/null | python3 "$(dirname "$0")/xwd_colours.py") || return 1
    awk '$1 == "?" { next }
         { lo = $1; hi = $1
           for (i = 2; i <= 3; i++) { if ($i < lo) lo = $i; if ($i > hi) hi = $i }
           n++
           if (lo > 170) light = 1
           if (hi < 80) dark = 1
           if (lo >= 80 && hi <= 150 && hi - lo < 30) grey = 1 }
         END { exit !(light && dark && grey && n >= 4) }' <<<"$shown"
  }
  wait_until "the error box drawn in colours that show (light text, a grey button, a dark ground)" box_shows
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
  grep -qF "Description: The game's data package is missing" "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "the box's text is not on stderr"; }
  stop_xvfb
  ;;
window_manager)
  command -v openbox >/dev/null || fail "openbox is needed (scripts/deps.sh installs it)"
  start_xvfb -screen 0 1024x768x24 || fail "no X server of the case's own"
  HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
  # The manager counts once it has named itself on the root window.
  manager_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  wait_until "the window manager to start" manager_up
  # The game's window (the client, inside the manager's frame): its
  # "X Y WIDTH HEIGHT" on the screen, and its frame's "LEFT RIGHT TOP BOTTOM".
  client() {
    local id
    id=$(xdotool search --all --pid "$pid" --name '^TibboLumo$' 2>/dev/null | head -n 1) && [ -n "$id" ] || return 1
    xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
      /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} /Map State: IsViewable/ {v=1}
      END {if (v) print x, y, w, h; else exit 1}'
  }
  frame() {
    local id
    id=$(xdotool search --all --pid "$pid" --name '^TibboLumo$' 2>/dev/null | head -n 1) && [ -n "$id" ] || return 1
    xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p'
  }
  fullscreen() { [ "$(client)" = "0 0 1024 768" ]; }
  # A window with its frame, the whole of it on the screen: its client area
  # is remembered in $windowed (the frame is the manager's to choose: it
  # may draw a window that cannot be resized without a handle).
  framed() {
    local at sides x y w h l r t b
    at=$(client) && sides=$(frame) && [ -n "$sides" ] || return 1
    read -r x y w h <<<"$at"
    read -r l r t b <<<"$sides"
    [ $((l + r + t + b)) -gt 0 ] || return 1
    [ $((x - l)) -ge 0 ] && [ $((y - t)) -ge 0 ] && [ $((x + w + r)) -le 1024 ] && [ $((y + h + b)) -le 768 ] ||
      return 1
    # Centred with its frame (give or take the few pixels of a handle the
    # manager may add or take away).
    local dx=$((2 * (x - l) - (1024 - w - l - r))) dy=$((2 * (y - t) - (768 - h - t - b)))
    [ "${dx#-}" -le 8 ] && [ "${dy#-}" -le 8 ] || return 1
    windowed="$at"
  }
  # The picture keeps the game's shape (4:3) in its window.
  four_by_three() {
    local x y w h
    read -r x y w h <<<"$windowed"
    [ $((w * 3 - h * 4)) -le 4 ] && [ $((h * 4 - w * 3)) -le 4 ] || fail "a window of $w x $h does not keep 4:3"
  }
  alt_enter() {
    local id
    id=$(xdotool search --all --pid "$pid" --name '^TibboLumo$' 2>/dev/null | head -n 1)
    xdotool windowactivate --sync "$id" key --clearmodifiers alt+Return
  }
  "$program" 2>"$work/stderr" &
  pid=$!
  wait_until "a fresh profile's start over the whole screen (the window at: $(client))" fullscreen
  alt_enter
  wait_until "Alt+Enter to give a window that fits the screen with its frame (at: $(client), frame: $(frame))" framed
  first="$windowed"
  four_by_three
  for round in 1 2 3; do
    alt_enter
    wait_until "round $round: Alt+Enter to cover the whole screen again (the window at: $(client))" fullscreen
    alt_enter
    back() { framed && [ "$windowed" = "$first" ]; }
    wait_until "round $round: Alt+Enter to bring back the window at $first (at: $(client), frame: $(frame))" back
  done
  terminate "$pid"
  [ "$(fullscreen_byte)" = 0 ] || fail "fullscreen $(fullscreen_byte) after the window was left windowed"
  "$program" 2>>"$work/stderr" &
  pid=$!
  wait_until "a windowed start that fits the screen with its frame (at: $(client), frame: $(frame))" framed
  [ "$windowed" = "$first" ] || fail "a windowed start at $windowed, not at $first as after Alt+Enter"
  terminate "$pid"
  stop_xvfb
  ;;
picture_shape)
  # Screens of three shapes; the game's picture is 4:3 (1024 x 768).
  for screen in 1920x1080 1680x1050 1280x1024; do
    width=${screen%x*} height=${screen#*x}
    start_xvfb -screen 0 "${screen}x24" || fail "no X server of the case's own"
    # The picture as large as fits, centred: its left, top, right, bottom.
    if [ $((width * 768)) -gt $((height * 1024)) ]; then
      shown_w=$(((height * 1024 * 2 + 768) / (768 * 2))) shown_h=$height
    else
      shown_w=$width shown_h=$(((width * 768 * 2 + 1024) / (1024 * 2)))
    fi
    left=$(((width - shown_w) / 2)) top=$(((height - shown_h) / 2))
    right=$((left + shown_w)) bottom=$((top + shown_h))
    # Black bars beside (or above and below) it, and the picture up to its
    # edges: two pixels either side of each edge.
    edges=()
    if [ "$left" -gt 0 ]; then
      edges+=(--black "0,0,$((left - 2)),$height" --lit "$((left + 2)),0,$((left + 3)),$height"
        --black "$((right + 2)),0,$width,$height" --lit "$((right - 3)),0,$((right - 2)),$height")
    fi
    if [ "$top" -gt 0 ]; then
      edges+=(--black "0,0,$width,$((top - 2))" --lit "0,$((top + 2)),$width,$((top + 3))"
        --black "0,$((bottom + 2)),$width,$height" --lit "0,$((bottom - 3)),$width,$((bottom - 2))")
    fi
    seen() { xwd -silent -root 2>/dev/null | python3 "$(dirname "$0")/xwd_picture.py" "${edges[@]}" >"$work/seen"; }
    # The play button's green body is 176 of the picture's 1024 pixels wide.
    body=$(((176 * shown_w + 512) / 1024))
    # The menu is up once its play button stands still at its size (it
    # springs up from a dot, past its size and back): two looks alike, with
    # one side (the one the picture fits by, were it stretched the other
    # way) of the body's size.
    near() { [ $(($1 - body)) -le 3 ] && [ $((body - $1)) -le 3 ]; }
    steady() {
      local before w h
      before=$(head -n 1 "$work/seen" 2>/dev/null) || before=""
      seen && [ "$(head -n 1 "$work/seen")" = "$before" ] && [ "$before" != "button none" ] &&
        read -r _ w h _ _ <<<"$before" && { near "$w" || near "$h"; }
    }
    : >"$work/seen"
    rm -rf "$work/data/TibboLumo"
    write_profile "$profile" 3 0 1
    # The pointer waits in a corner, off the picture.
    xdotool mousemove 0 0
    "$program" 2>>"$work/stderr" &
    pid=$!
    deadline=$((SECONDS + 120))
    until steady; do
      if [ "$SECONDS" -ge "$deadline" ]; then
        cp "$work/seen" "$work/seen.$screen"
        fail "on $screen: gave up waiting for the menu's play button to stand still after 120 s (seen: $(tr '\n' ' ' <"$work/seen"))"
      fi
      sleep 0.2
    done
    read -r _ w h x y < <(head -n 1 "$work/seen")
    [ $((w - h)) -le 2 ] && [ $((h - w)) -le 2 ] || fail "on $screen the play button is $w x $h pixels, not round"
    near "$w" ||
      fail "on $screen the play button is $w pixels across, not $body as the picture as large as fits gives"
    if grep -q ' no$' "$work/seen"; then
      fail "on $screen (the picture at $left,$top to $right,$bottom) the bars are not black, or the picture stops short: $(grep ' no$' "$work/seen" | tr '\n' ' ')"
    fi
    # A tap where the button shows opens the level selection (its locked
    # levels' grey).
    xdotool mousemove "$x" "$y" click 1
    chosen() { seen && [ "$(sed -n 's/^grey //p' "$work/seen")" -gt 400 ]; }
    wait_until "on $screen a tap on the play button at $x,$y to open the level selection (seen: $(tr '\n' ' ' <"$work/seen"))" chosen
    terminate "$pid"
    stop_xvfb
  done
  ;;
no_home)
  [ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to run as a user the password database does not know"; exit 77; }
  stranger_place no-home
  chmod 700 "$place/run"
  chown "$user" "$place/run" "$place/cwd"
  at_root=$(ls -d /tibbolumo /TibboLumo 2>/dev/null || true)
  status=0
  (cd "$place/cwd" && env -u HOME -u XDG_DATA_HOME -u VEXO_NO_DIALOGS VEXO_QUIT_AFTER_FRAMES=60 XDG_RUNTIME_DIR="$place/run" \
    timeout 180 setpriv --reuid="$user" --regid="$user" --clear-groups "$place/app/$(basename "$program")") \
    2>"$work/stderr" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
  [ "$(grep -c '^Profile not kept: no folder for the user.s data' "$work/stderr")" = 1 ] ||
    { cat "$work/stderr" >&2; fail "no single line saying that the profile is not kept"; }
  ! grep -q '^Profile not saved' "$work/stderr" || { cat "$work/stderr" >&2; fail "a save was tried"; }
  [ "$(ls -d /tibbolumo /TibboLumo 2>/dev/null || true)" = "$at_root" ] || fail "a folder was made at the root"
  [ -z "$(ls -A "$place/cwd")" ] || fail "something was written below the working folder: $(ls -A "$place/cwd")"
  ;;
racing_starts)
  # As a double click on a desktop icon starts it, four times.
  pids=()
  for i in 1 2 3 4; do
    "$program" 2>"$work/stderr$i" &
    pids+=($!)
  done
  running_starts() {
    local p n=0
    for p in "${pids[@]}"; do
      if kill -0 "$p" 2>/dev/null; then n=$((n + 1)); fi
    done
    echo "$n"
  }
  one_runs() { [ "$(running_starts)" -le 1 ]; }
  wait_until "three of the four starts to end" one_runs
  game=""
  for i in 0 1 2 3; do
    if kill -0 "${pids[$i]}" 2>/dev/null; then
      game=${pids[$i]}
      continue
    fi
    status=0
    wait "${pids[$i]}" || status=$?
    [ "$status" -eq 0 ] || { cat "$work/stderr$((i + 1))" >&2; fail "start $((i + 1)) ended with $status"; }
    [ ! -s "$work/stderr$((i + 1))" ] || { cat "$work/stderr$((i + 1))" >&2; fail "start $((i + 1)) wrote to stderr"; }
  done
  [ -n "$game" ] || fail "no start went on to run the game"
  # A start that ended did so once the window of the one that runs was there.
  published || fail "starts ended before any window was published"
  wait_window "${desktop_width}x${desktop_height}\\+0\\+0"
  [ "$(windows | wc -l)" -eq 1 ] || fail "$(windows | wc -l) windows: $(windows | tr '\n' ' ')"
  # A window over the game's, then one more start: the game's comes to the
  # top. xwininfo lists the root's children from the top down.
  cover_name="tibbolumo-cover-$$"
  xev -name "$cover_name" -geometry "${desktop_width}x${desktop_height}+0+0" >/dev/null 2>&1 &
  cover=$!
  game_window=$(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) "TibboLumo":.*/\1/p' |
    while read -r id; do
      if [ "$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed -n 's/.* = \([0-9]*\)$/\1/p')" = "$game" ]; then
        echo "$id"
      fi
    done | head -n 1)
  [ -n "$game_window" ] || fail "the game's window is not found"
  top_window() {
    xwininfo -root -children | sed -n "s/^ *\\($game_window\\) .*/game/p; s/^ *0x[0-9a-f]* \"$cover_name\".*/cover/p" | head -n 1
  }
  covered() { [ "$(top_window)" = cover ]; }
  wait_until "the covering window to show over the game's" covered
  status=0
  timeout 120 "$program" 2>"$work/stderr5" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/stderr5" >&2; fail "the later start ended with $status"; }
  on_top() { [ "$(top_window)" = game ]; }
  wait_until "the game's window to be raised over the covering one" on_top
  kill "$cover"
  [ "$(windows | wc -l)" -eq 1 ] || fail "$(windows | wc -l) windows after the later start"
  terminate "$game"
  [ -f "$profile" ] || fail "no profile saved"
  ;;
closed_streams)
  # ALSA, asked for a device it does not know, writes its complaint to
  # stderr after the display's connection is open.
  env SDL_AUDIODRIVER=alsa AUDIODEV=tibbolumo_no_such_device "$program" >&- 2>&- &
  pid=$!
  wait_window "${desktop_width}x${desktop_height}\\+0\\+0"
  terminate "$pid"
  [ -f "$profile" ] || fail "no profile saved"
  ;;
unreadable_profile)
  [ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to leave a profile of root's in another user's folder"; exit 77; }
  stranger_place unreadable
  mkdir -p "$place/data/TibboLumo/tibbolumo"
  chmod 700 "$place/run"
  chown -R "$user:$user" "$place/run" "$place/cwd" "$place/data"
  # What a run under sudo leaves: root's, readable by root only.
  kept="$place/data/TibboLumo/tibbolumo/profile.dat"
  printf 'a profile of a run under sudo' >"$kept"
  chown root:root "$kept"
  chmod 600 "$kept"
  status=0
  (cd "$place/cwd" && env -u VEXO_NO_DIALOGS VEXO_QUIT_AFTER_FRAMES=60 XDG_RUNTIME_DIR="$place/run" \
    XDG_DATA_HOME="$place/data" timeout 180 setpriv --reuid="$user" --regid="$user" --clear-groups \
    "$place/app/$(basename "$program")") 2>"$work/stderr" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
  [ "$(grep -c "^Profile $kept cannot be read (Permission denied): the game plays on a fresh profile" "$work/stderr")" = 1 ] ||
    { cat "$work/stderr" >&2; fail "no single line saying that the profile cannot be read"; }
  ! grep -q '^Profile not saved' "$work/stderr" || { cat "$work/stderr" >&2; fail "a save was tried"; }
  [ "$(cat "$kept")" = 'a profile of a run under sudo' ] || fail "the profile was written"
  [ "$(stat -c '%u %a' "$kept")" = "0 600" ] || fail "the profile is now $(stat -c '%U %a' "$kept")"
  [ "$(ls -A "$(dirname "$kept")")" = profile.dat ] || fail "beside the profile: $(ls -A "$(dirname "$kept")")"
  ;;
fifo_files)
  # Where the game looks for its video settings: %local_appdata% (the
  # application's folder in the data folder) and the window's caption.
  settings="$work/data/TibboLumo/TibboLumo/videosettings.ini"
  for fifo in "$profile" "$settings"; do
    rm -rf "$work/data"
    mkdir -p "$(dirname "$fifo")"
    mkfifo "$fifo"
    "$program" 2>"$work/stderr" &
    pid=$!
    wait_window "${desktop_width}x${desktop_height}\\+0\\+0"
    terminate "$pid"
    [ -f "$profile" ] || { cat "$work/stderr" >&2; fail "$(basename "$fifo"): no profile saved"; }
    if [ "$fifo" = "$profile" ]; then
      [ -p "$profile.bad" ] || fail "the FIFO profile is not kept as profile.dat.bad"
      grep -qxF "Profile $profile is not a file: kept as $profile.bad" "$work/stderr" ||
        { cat "$work/stderr" >&2; fail "no line says that the profile is not a file"; }
    else
      [ -p "$settings" ] || fail "the video settings' FIFO was touched"
    fi
  done
  ;;
short_memory)
  export VEXO_QUIT_AFTER_FRAMES=20
  # KiB: the first four left the driver unloaded (an X error ended the game)
  # or crashed it, as did 700000 inside the driver's first context; the last
  # is room enough on a machine of a few cores.
  for limit in 200000 250000 300000 360000 700000 1300000 2400000; do
    status=0
    timeout 120 bash -c 'ulimit -v "$1" && exec "$2" -nofullscreen' _ "$limit" "$program" 2>"$work/stderr" ||
      status=$?
    lines=$(grep -c '^not enough memory to [a-z]' "$work/stderr" || true)
    case $status in
    0) [ "$lines" -eq 0 ] || { cat "$work/stderr" >&2; fail "ulimit -v $limit: a memory line after a normal run"; } ;;
    3)
      [ "$lines" -eq 1 ] && tail -n 1 "$work/stderr" | grep -q '^not enough memory to [a-z]' ||
        { cat "$work/stderr" >&2; fail "ulimit -v $limit: status 3 without one last line naming memory"; }
      ;;
    *) cat "$work/stderr" >&2; fail "ulimit -v $limit: exit status $status" ;;
    esac
    ! grep -qF 'Whoops' "$work/stderr" || fail "ulimit -v $limit: the crash dump's question"
    [ "$limit" -gt 360000 ] || [ "$status" -eq 3 ] || fail "ulimit -v $limit: status $status, not 3"
  done
  ;;
failed_final_save)
  export VEXO_QUIT_AFTER_FRAMES=20
  disk="$work/disk"
  mkdir -p "$disk"
  trap 'jobs -p | xargs -r kill -KILL 2>/dev/null || true; umount "$disk" 2>/dev/null || true; rm -rf "$run"' EXIT
  mount -t tmpfs -o size=256k none "$disk" 2>/dev/null || { echo "skipped: no tmpfs can be mounted"; exit 77; }
  umount "$disk"
  for kind in read-only full; do
    if [ "$kind" = read-only ]; then
      mount -t tmpfs -o ro,size=256k none "$disk"
      cause="cannot create the folder $disk/TibboLumo: Read-only file system"
    else
      mount -t tmpfs -o size=256k none "$disk"
      mkdir -p "$disk/TibboLumo/tibbolumo"
      dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null || true
      cause="cannot (write|flush) the temporary file( to disk)?: No space left on device"
    fi
    status=0
    XDG_DATA_HOME="$disk" timeout 120 "$program" -nofullscreen 2>"$work/stderr" || status=$?
    umount "$disk"
    [ "$status" -eq 4 ] || { cat "$work/stderr" >&2; fail "$kind: exit status $status, not 4"; }
    grep -Eqx "Profile not saved to $disk/TibboLumo/tibbolumo/profile.dat: $cause" "$work/stderr" ||
      { cat "$work/stderr" >&2; fail "$kind: no line names the cause"; }
  done
  # Read-only by the user's choice: kept as it is, and no failure.
  timeout 120 "$program" -nofullscreen 2>"$work/stderr" || { cat "$work/stderr" >&2; fail "a first run failed"; }
  chmod a-w "$profile"
  cp "$profile" "$work/kept"
  status=0
  timeout 120 "$program" -nofullscreen 2>"$work/stderr" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "read-only profile: exit status $status"; }
  grep -qxF "Profile not saved to $profile: the file is read-only" "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "read-only profile: no line says so"; }
  cmp -s "$profile" "$work/kept" || fail "the read-only profile was written"
  ;;
lock_places | lock_strangers)
  # Two starts 0.05 s apart (env arguments first, then "--" and the command
  # that runs the program, which gets $program appended) give one game:
  # one of them ends with 0 and nothing on stderr, the other shows its
  # window; then it is ended.
  mark="TIBBOLUMO_CASE=$run"
  # The windows of this case's processes, marked by their environment.
  marked_windows() {
    local id owner
    xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "TibboLumo":.*/\1/p' |
      while read -r id; do
        owner=$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed -n 's/.* = \([0-9]*\)$/\1/p')
        [ -n "$owner" ] || continue
        if tr '\0' '\n' <"/proc/$owner/environ" 2>/dev/null | grep -qxF "$mark"; then echo "$id"; fi
      done
  }
  one_game() {
    local label=$1 first second ended game status=0
    shift
    "$@" "${game_program:-$program}" 2>"$work/first.err" &
    first=$!
    sleep 0.05
    "$@" "${game_program:-$program}" 2>"$work/second.err" &
    second=$!
    one_ended() { ! kill -0 "$first" 2>/dev/null || ! kill -0 "$second" 2>/dev/null; }
    wait_until "$label: one of two starts to end" one_ended
    if kill -0 "$first" 2>/dev/null; then ended=second game=$first; else ended=first game=$second; fi
    if [ $ended = first ]; then wait "$first" || status=$?; else wait "$second" || status=$?; fi
    [ "$status" -eq 0 ] || { cat "$work"/*.err >&2; fail "$label: the $ended start ended with $status"; }
    [ ! -s "$work/$ended.err" ] || { cat "$work/$ended.err" >&2; fail "$label: the $ended start wrote to stderr"; }
    game_shown() { [ "$(marked_windows | wc -l)" -ge 1 ]; }
    wait_until "$label: the game's window" game_shown
    [ "$(marked_windows | wc -l)" -eq 1 ] || fail "$label: $(marked_windows | wc -l) windows"
    kill -0 "$game" 2>/dev/null || fail "$label: the game ended"
    kill -TERM "$game"
    status=0
    wait "$game" || status=$?
    [ "$status" -eq 0 ] || fail "$label: the game ended with $status"
  }
  if [ "$case_name" = lock_places ]; then
    # The lock's place (the application's folder in the data folder) and
    # the folder of the published windows, spoilt alike.
    app="$XDG_DATA_HOME/TibboLumo"
    for spoilt in open_folder dangling_link lock_folder; do
      XDG_RUNTIME_DIR="$run/$spoilt"
      mkdir -m 700 "$XDG_RUNTIME_DIR"
      rm -rf "$app"
      for place in "$XDG_RUNTIME_DIR/vexo-windows" "$app"; do
        case $spoilt in
        open_folder) mkdir -m 775 "$place" ;;
        dangling_link)
          mkdir -m 700 "$place"
          ln -s "$run/followed" "$place/TibboLumo.lock"
          ;;
        lock_folder) mkdir -m 700 -p "$place/TibboLumo.lock/kept" ;;
        esac
      done
      [ "$spoilt" != open_folder ] || chmod 755 "$XDG_RUNTIME_DIR/vexo-windows"
      one_game "$spoilt" env "$mark" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR"
      for place in "$XDG_RUNTIME_DIR/vexo-windows" "$app"; do
        [ "$(stat -c %a "$place")" = 700 ] || fail "$spoilt: $place is not made private"
      done
      [ -f "$app/TibboLumo.lock" ] && [ ! -L "$app/TibboLumo.lock" ] || fail "$spoilt: no lock file in $app"
      [ ! -e "$run/followed" ] || fail "$spoilt: the link was followed"
      if [ $spoilt = lock_folder ]; then
        ls -d "$app"/TibboLumo.lock.bad-*/kept >/dev/null || fail "the folder in the lock's place is not kept aside"
      fi
    done
  else
    [ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to act as two users"; exit 77; }
    stranger_place lock-strangers
    trap 'jobs -p | xargs -r kill -KILL 2>/dev/null || true; umount "$place/ro" 2>/dev/null || true
      rm -rf "$place" "$run" "/tmp/vexo-windows-$user"' EXIT
    chown "$user" "$place/cwd"
    game_program="$place/app/$(basename "$program")"
    # A command, not a function: the program runs in the process started.
    as_user=(env "$mark" setpriv --reuid="$user" --regid="$user" --clear-groups env -C "$place/cwd")
    for spoilt in tmp_folder runtime_folder read_only; do
      rm -rf "$place/data" "$place/run" "/tmp/vexo-windows-$user"
      mkdir -m 700 "$place/data" "$place/run"
      chown "$user" "$place/data" "$place/run"
      runtime="XDG_RUNTIME_DIR=$place/run"
      case $spoilt in
      tmp_folder)
        # Made by root beforehand: another user's, private to it.
        mkdir -m 700 "/tmp/vexo-windows-$user"
        runtime="-u XDG_RUNTIME_DIR"
        ;;
      runtime_folder) mkdir -m 700 "$place/run/vexo-windows" ;;
      read_only)
        mkdir "$place/ro"
        mount -t tmpfs -o ro,mode=700,uid="$user" tibbolumo-ro "$place/ro" ||
          { echo "skipped: no tmpfs may be mounted here"; exit 77; }
        runtime="XDG_RUNTIME_DIR=$place/ro"
        ;;
      esac
      # shellcheck disable=SC2086
      one_game "$spoilt" "${as_user[@]}" $runtime XDG_DATA_HOME="$place/data" HOME="$place/data"
      [ "$spoilt" != read_only ] || umount "$place/ro"
    done
    # No place of the user's own: no data folder (HOME unset, and a user the
    # password database does not know), and the folder in /tmp another
    # user's. The game runs, and says that it has no lock.
    rm -rf "$place/data" "/tmp/vexo-windows-$user"
    mkdir -m 700 "/tmp/vexo-windows-$user"
    status=0
    "${as_user[@]}" -u XDG_RUNTIME_DIR -u VEXO_NO_DIALOGS -u XDG_DATA_HOME -u HOME \
      VEXO_QUIT_AFTER_FRAMES=30 timeout 180 "$game_program" 2>"$work/stderr" || status=$?
    [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "without a lock: exit status $status"; }
    [ "$(grep -c '^TibboLumo has no instance lock: .*/tmp/vexo-windows-'"$user"': it belongs to another user.*: a second start will not be caught$' "$work/stderr")" = 1 ] ||
      { cat "$work/stderr" >&2; fail "no single line says that a second start will not be caught"; }
  fi
  ;;
lock_surroundings)
  # The window of the game, found by its process, and what lies on top.
  window_of() {
    xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) "TibboLumo":.*/\1/p' |
      while read -r id; do
        if [ "$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed -n 's/.* = \([0-9]*\)$/\1/p')" = "$1" ]; then
          echo "$id"
        fi
      done | head -n 1
  }
  # Game A as one user's session starts it, then a start B with other
  # surroundings ("env" arguments), with A's window covered by another.
  later_start() {
    local label=$1 game game_window cover cover_name later status=0
    shift
    "${game_command[@]}" "${first_env[@]}" "$game_program" 2>"$work/first.err" &
    game=$!
    # Shown as it stays (a fresh profile's game fills the desktop), so that
    # nothing of the game's own start lifts it over the cover later.
    has_window() {
      local id
      id=$(window_of "$game")
      [ -n "$id" ] && xwininfo -id "$id" | grep -q "geometry ${desktop_width}x${desktop_height}+0+0"
    }
    wait_until "$label: the game's window" has_window
    game_window=$(window_of "$game")
    cover_name="tibbolumo-cover-$$-$label"
    xev -name "$cover_name" -geometry "${desktop_width}x${desktop_height}+0+0" >/dev/null 2>&1 &
    cover=$!
    top_window() {
      xwininfo -root -children |
        sed -n "s/^ *\\($game_window\\) .*/game/p; s/^ *0x[0-9a-f]* \"$cover_name\".*/cover/p" | head -n 1
    }
    covered() { [ "$(top_window)" = cover ]; }
    wait_until "$label: the covering window to show over the game's" covered
    "${game_command[@]}" "$@" "$game_program" 2>"$work/second.err" &
    later=$!
    # The later start's process is the program (env and setpriv run it in
    # their place): a window of its own is a second game.
    ends_alone() {
      [ -z "$(window_of "$later")" ] || fail "$label: the later start shows a second game window"
      ! kill -0 "$later" 2>/dev/null
    }
    wait_until "$label: the later start to end" ends_alone
    wait "$later" || status=$?
    [ "$status" -eq 0 ] || { cat "$work/second.err" >&2; fail "$label: the later start ended with $status"; }
    [ ! -s "$work/second.err" ] || { cat "$work/second.err" >&2; fail "$label: the later start wrote to stderr"; }
    on_top() { [ "$(top_window)" = game ]; }
    wait_until "$label: the game's window to be raised over the covering one" on_top
    kill "$cover"
    [ "$(xwininfo -root -children | grep -c '"TibboLumo":')" -ge 1 ] || fail "$label: no game window"
    kill -0 "$game" 2>/dev/null || fail "$label: the game ended"
    terminate "$game"
  }
  mkdir -m 700 "$run/a" "$run/b"
  game_command=(env)
  game_program=$program
  first_env=(XDG_RUNTIME_DIR="$run/a")
  later_start other_runtime XDG_RUNTIME_DIR="$run/b"
  [ -f "$profile" ] || fail "no profile saved"
  if [ "$(id -u)" -eq 0 ]; then
    # As another user, whose folder in /tmp is the case's own.
    stranger_place lock-surroundings
    trap 'jobs -p | xargs -r kill -KILL 2>/dev/null || true; rm -rf "$place" "$run" "/tmp/vexo-windows-$user"' EXIT
    mkdir -m 700 "$place/data"
    chmod 700 "$place/run"
    chown "$user" "$place/data" "$place/run" "$place/cwd"
    game_command=(setpriv --reuid="$user" --regid="$user" --clear-groups env -C "$place/cwd")
    game_program="$place/app/$(basename "$program")"
    first_env=(XDG_RUNTIME_DIR="$place/run" XDG_DATA_HOME="$place/data" HOME="$place/data")
    later_start no_runtime -u XDG_RUNTIME_DIR XDG_DATA_HOME="$place/data" HOME="$place/data"
    [ -f "$place/data/TibboLumo/tibbolumo/profile.dat" ] || fail "no_runtime: no profile saved"
  fi
  ;;
unpublished_window)
  runtime="$work/runtime"
  mkdir -p "$runtime"
  # Lazily: a game just killed may still hold its socket there.
  trap 'jobs -p | xargs -r kill -KILL 2>/dev/null || true; umount -l "$runtime" 2>/dev/null || true; rm -rf "$run"' EXIT
  # Room for the folder of the published windows and the game's socket,
  # none for its entry.
  mount -t tmpfs -o size=64k,nr_inodes=3,mode=700 none "$runtime" 2>/dev/null ||
    { echo "skipped: no tmpfs can be mounted"; exit 77; }
  export XDG_RUNTIME_DIR="$runtime"
  "$program" 2>"$work/first.err" &
  game=$!
  wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+"
  says_unpublished() { grep -q "^The program's window could not be published for the user's other programs (.*No space left on device): another start cannot find it to raise it\$" "$work/first.err"; }
  wait_until "the game to say that its window could not be published" says_unpublished
  status=0
  VEXO_INSTANCE_WAIT_SECONDS=60 timeout 120 "$program" 2>"$work/second.err" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/second.err" >&2; fail "the second start ended with $status"; }
  grep -qx "TibboLumo runs already (process $game), but its window could not be published (.*No space left on device): this start cannot raise it, and ends" "$work/second.err" ||
    { cat "$work/second.err" >&2; fail "the second start's line"; }
  [ "$(windows | wc -l)" -eq 1 ] || fail "$(windows | wc -l) windows"
  terminate "$game"
  ;;
frozen_start)
  lock="$XDG_DATA_HOME/TibboLumo/TibboLumo.lock"
  # The first start holds the instance lock and then waits in the opening of
  # a display whose server takes the connection and never answers: it is
  # held there, before its window, however fast it starts. It is stopped
  # there, so that the second start finds a first one stopped before its
  # window.
  python3 "$(dirname "$0")/x_clients.py" silent >"$work/silent" &
  silent=$!
  numbered() { grep -q "^display " "$work/silent" 2>/dev/null; }
  wait_until "the silent X server to take a display" numbered
  DISPLAY=":$(sed -n 's/^display //p' "$work/silent")" VEXO_INSTANCE_WAIT_SECONDS=10 "$program" 2>"$work/first.err" &
  first=$!
  holds_lock() {
    [ -e "$lock" ] && grep -Eq "FLOCK +ADVISORY +WRITE +$first [0-9a-f]+:[0-9a-f]+:$(stat -c %i "$lock") " /proc/locks
  }
  wait_until "the first start to hold the instance lock" holds_lock
  asked() { grep -q '^accepted$' "$work/silent"; }
  wait_until "the first start to connect to the silent server" asked
  kill -STOP "$first"
  ! published || fail "the first start published a window it cannot have made"
  VEXO_INSTANCE_WAIT_SECONDS=10 "$program" 2>"$work/second.err" &
  second=$!
  says_it_waits() { grep -q . "$work/second.err"; }
  wait_until "the second start to say that it waits" says_it_waits
  # At once: while it still waits.
  kill -0 "$second" 2>/dev/null || { cat "$work/second.err" >&2; fail "the second start said nothing while it waited"; }
  status=0
  wait "$second" || status=$?
  [ "$status" -eq 5 ] || { cat "$work/second.err" >&2; fail "the second start ended with $status"; }
  [ "$(cat "$work/second.err")" = "TibboLumo is starting already (process $first, stopped): this start waits up to 10 s for its window
TibboLumo is starting already, and its window has not come in 10 s: this start ends" ] ||
    { cat "$work/second.err" >&2; fail "the second start's lines"; }
  [ ! -e "$profile" ] || fail "the second start wrote the profile"
  [ "$(windows | wc -l)" -eq 0 ] || fail "$(windows | wc -l) windows"
  # Continued, the first start still ends when asked to, and gives the lock
  # back.
  kill -CONT "$first"
  terminate "$first"
  holds_lock && fail "the instance lock is still held"
  kill "$silent"
  ;;
file_size_limit)
  # Its output goes through pipes, which no file-size limit covers.
  status=0
  (ulimit -f 0 && exec env -u VEXO_NO_DIALOGS VEXO_QUIT_AFTER_FRAMES=60 timeout 180 "$program" 2>&1 >/dev/null) |
    cat >"$work/stderr" || status=$?
  [ "$status" -ne 153 ] || { cat "$work/stderr" >&2; fail "killed by SIGXFSZ (status 153)"; }
  [ "$status" -lt 124 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
  ! grep -q '^Description: ' "$work/stderr" || { cat "$work/stderr" >&2; fail "the game did not start"; }
  grep -q "^Profile not saved to $profile: .*File too large\$" "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "no line says that the profile was not saved"; }
  left=$(find "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" -name '*.tmp*')
  [ -z "$left" ] || fail "left behind: $left"
  ;;
mute_sound_server)
  # Takes every connection and never writes a byte; "state" holds how many
  # it took and how many of them are still open.
  cat >"$work/mute_server.py" <<'EOF'
import os, select, socket, sys
path, state = sys.argv[1], sys.argv[2]
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(path)
server.listen(16)
taken, open_ = 0, []
def report():
    with open(state + ".new", "w") as f:
        f.write("%d %d\n" % (taken, len(open_)))
    os.replace(state + ".new", state)
report()
while True:
    ready, _, _ = select.select([server] + open_, [], [])
    for s in ready:
        if s is server:
            connection, _ = server.accept()
            open_.append(connection)
            taken += 1
        elif not s.recv(65536):
            open_.remove(s)
            s.close()
    report()
EOF
  python3 "$work/mute_server.py" "$work/pulse.sock" "$work/server.state" &
  server=$!
  serving() { [ -s "$work/server.state" ]; }
  wait_until "the mute sound server" serving
  export PULSE_SERVER="unix:$work/pulse.sock"
  for driver in pulseaudio ""; do
    rm -f "$profile"
    # The last round's game has ended, and with it its connections.
    none_open() { [ "$(cut -d' ' -f2 "$work/server.state")" -eq 0 ]; }
    wait_until "the sound server's connections to close" none_open
    taken_before=$(cut -d' ' -f1 "$work/server.state")
    if [ -n "$driver" ]; then
      SDL_AUDIODRIVER=$driver "$program" 2>"$work/stderr" &
    else
      env -u SDL_AUDIODRIVER "$program" 2>"$work/stderr" &
    fi
    pid=$!
    asked() { [ "$(cut -d' ' -f1 "$work/server.state")" -gt "$taken_before" ]; }
    wait_until "the game (SDL_AUDIODRIVER=${driver:-unset}) to connect to the sound server" asked
    # Shown: the game's window mapped (made and left unmapped, it shows
    # nothing).
    shown() {
      local id
      for id in $(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "TibboLumo": .*/\1/p'); do
        [ "$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed -n 's/.* = \([0-9]*\)$/\1/p')" = "$pid" ] &&
          xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
      done
      return 1
    }
    wait_until "the game's window to be shown" shown
    read -r taken still_open <"$work/server.state"
    [ "$still_open" -eq $((taken - taken_before)) ] ||
      fail "SDL_AUDIODRIVER=${driver:-unset}: the window came only once the sound server was given up" \
        "($((taken - taken_before)) connections made, $still_open still waiting)"
    terminate "$pid"
    [ -f "$profile" ] || fail "SDL_AUDIODRIVER=${driver:-unset}: no profile saved"
  done
  kill "$server"
  ;;
long_program_path)
  # 21 folders of 200 letters: over 4200 bytes, entered one at a time.
  part=$(printf 'd%.0s' $(seq 1 200))
  deep() {
    cd "$work"
    for _ in $(seq 1 21); do
      mkdir -p "$part"
      cd "$part"
    done
  }
  (
    deep
    ln "$program" . 2>/dev/null || cp "$program" .
    ln "$(dirname "$program")/data.pak" . 2>/dev/null || cp "$(dirname "$program")/data.pak" .
    status=0
    VEXO_QUIT_AFTER_FRAMES=30 timeout 180 "./$(basename "$program")" 2>"$work/stderr" || status=$?
    [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
  )
  grep -q "^Description: The program's folder is not known, so its data.pak cannot be found: " "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "no line says that the program's folder is not known"; }
  ! grep -q '/data.pak' "$work/stderr" || { cat "$work/stderr" >&2; fail "data.pak named as /data.pak"; }
  ;;
processor_limit)
  # A scripted run long enough to pass a limit of 2 s of processor time
  # (the renderer alone uses a core and more); its output goes through
  # pipes.
  status=0
  (ulimit -St 2 && exec env VEXO_QUIT_AFTER_FRAMES=100000 timeout 180 "$program" 2>&1 >/dev/null) |
    cat >"$work/stderr" || status=$?
  [ "$status" -ne 152 ] || { cat "$work/stderr" >&2; fail "killed by SIGXCPU (status 152)"; }
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
  [ "$(grep -c '^The processor time limit of the process (ulimit -t) is reached: saving and ending$' "$work/stderr")" = 1 ] ||
    { cat "$work/stderr" >&2; fail "no single line says that the processor time limit was reached"; }
  ;;
few_processes)
  [ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to run as a user the limit holds"; exit 77; }
  stranger_place few-processes
  mkdir -p "$place/data"
  chmod 700 "$place/run"
  chown "$user" "$place/run" "$place/cwd" "$place/data"
  for limit in 1 2 4; do
    rm -rf "$place/data/TibboLumo"
    status=0
    (cd "$place/cwd" && env -u VEXO_NO_DIALOGS VEXO_QUIT_AFTER_FRAMES=60 XDG_RUNTIME_DIR="$place/run" \
      XDG_DATA_HOME="$place/data" timeout -s KILL 120 setpriv --reuid="$user" --regid="$user" --clear-groups \
      bash -c 'ulimit -u "$1" && exec "$2"' limit "$limit" "$place/app/$(basename "$program")") \
      2>"$work/stderr" || status=$?
    [ "$status" -ne 137 ] || { cat "$work/stderr" >&2; fail "limit $limit: still running after 120 s"; }
    [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "limit $limit: exit status $status"; }
    [ -f "$place/data/TibboLumo/tibbolumo/profile.dat" ] || fail "limit $limit: no profile saved"
  done
  ;;
silent_x_server)
  # The stand-in server takes a display number of its own.
  python3 "$(dirname "$0")/x_clients.py" silent >"$work/silent" &
  silent=$!
  numbered() { grep -q "^display " "$work/silent" 2>/dev/null; }
  wait_until "the silent X server to take a display" numbered
  silent_display=":$(sed -n 's/^display //p' "$work/silent")"
  for signal in TERM INT; do
    asked_before=$(grep -c '^accepted$' "$work/silent" || true)
    # A background job of a script starts with SIGINT ignored: given back.
    env --default-signal=INT DISPLAY="$silent_display" "$program" 2>"$work/stderr" &
    pid=$!
    # The game waits in the display's opening once the server took its
    # connection.
    asked() { [ "$(grep -c '^accepted$' "$work/silent" || true)" -gt "$asked_before" ]; }
    wait_until "SIG$signal: the game to connect to the silent server" asked
    kill -"$signal" "$pid"
    # Bounded: the watch gives the main thread 5 s; a busy machine is slow.
    ended() { ! kill -0 "$pid" 2>/dev/null || [ "$(ps -o stat= -p "$pid" | cut -c1)" = Z ]; }
    deadline=$((SECONDS + 60))
    until ended; do
      [ "$SECONDS" -lt "$deadline" ] || { cat "$work/stderr" >&2; fail "SIG$signal: still running 60 s after it"; }
      sleep 0.1
    done
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "SIG$signal: exit status $status"; }
    grep -qxF "the program is still opening the display \"$silent_display\" (DISPLAY): its X server does not answer" \
      "$work/stderr" || { cat "$work/stderr" >&2; fail "SIG$signal: no line names the display that does not answer"; }
    grep -q 'did not end within 5 s of the request to end it' "$work/stderr" ||
      { cat "$work/stderr" >&2; fail "SIG$signal: no line says why the game ends"; }
  done
  kill "$silent"
  ;;
loose_files)
  # The case runs in its working folder ($work/cwd).
  mkdir -p data/music data/splash samples
  python3 - <<'PLANT'
import struct, wave
for name in ("data/music/main_theme.wav", "data/music/game_theme.wav", "samples/lead_a.wav"):
    with wave.open(name, "wb") as planted:
        planted.setnchannels(1)
        planted.setsampwidth(2)
        planted.setframerate(22050)
        planted.writeframes(b"".join(struct.pack("<h", 12000 if (i // 50) % 2 else -12000) for i in range(22050)))
# A black picture of 64 x 64, 24 bits a pixel.
row = b"\0" * (64 * 3)
pixels = row * 64
head = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, 64, 64, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open("data/splash/logo1_a.bmp", "wb").write(head + info + pixels)
open("data/splash/logo1.png.alias", "w").write("data/splash/logo1_a.bmp")
open("data/music/main_theme.mp3.alias", "w").write("data/music/main_theme.wav")
PLANT
  truncate -s 250M data/splash/logo2_a.bmp
  python3 "$(dirname "$0")/open_watch.py" "$work/cwd" >"$work/opened" &
  watcher=$!
  watching() { grep -qx watching "$work/opened"; }
  wait_until "the watch over the working folder" watching
  TIBBOLUMO_SCREEN_LOG="$work/screens" "$program" 2>"$work/stderr" &
  pid=$!
  splash_shown() { grep -qx 'shown SplashScreen' "$work/screens" 2>/dev/null; }
  wait_until "the splash screen to be shown" splash_shown
  terminate "$pid"
  kill "$watcher"
  wait "$watcher" 2>/dev/null || true
  ! grep -q '^opened ' "$work/opened" ||
    fail "the game opened files of the working folder: $(sed -n 's/^opened //p' "$work/opened" | sort -u | tr '\n' ' ')"
  ;;
full_x_server)
  start_own_xvfb -screen 0 1024x768x24 -noreset -maxclients 64 || fail "no X server of the case's own"
  python3 "$(dirname "$0")/x_clients.py" fill "${xvfb_display#:}" >"$work/fill" &
  filler=$!
  full() { grep -q "^full " "$work/fill" 2>/dev/null; }
  wait_until "every client slot of the case's X server to be taken" full
  grep -q '^full [0-9]* Maximum number of clients reached$' "$work/fill" ||
    fail "the server did not refuse a client for want of slots: $(cat "$work/fill")"
  status=0
  DISPLAY="$xvfb_display" timeout 120 "$program" 2>"$work/stderr" || status=$?
  [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
  grep -qE "^no display: the X server of the display \"$xvfb_display\" \\(DISPLAY\\) did not accept the connection: the server refused the connection: Maximum number of clients reached( |\$)" \
    "$work/stderr" || { cat "$work/stderr" >&2; fail "not told that the server refused the connection for want of slots"; }
  ! grep -q 'no X server answers there' "$work/stderr" || { cat "$work/stderr" >&2; fail "told that no server answers"; }
  kill "$filler"
  stop_xvfb
  ;;
stuck_end)
  VEXO_STALL_AFTER_FRAMES=30 "$program" 2>"$work/stderr" &
  pid=$!
  stalled() { grep -qx 'the main loop stalls' "$work/stderr"; }
  wait_until "the main loop to stall" stalled
  kill -TERM "$pid"
  # Bounded: the watch gives the main thread 5 s; a busy machine is slow.
  ended() { ! kill -0 "$pid" 2>/dev/null || [ "$(ps -o stat= -p "$pid" | cut -c1)" = Z ]; }
  deadline=$((SECONDS + 60))
  until ended; do
    [ "$SECONDS" -lt "$deadline" ] || fail "still running 60 s after SIGTERM"
    sleep 0.1
  done
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
  grep -q 'did not end within 5 s of the request to end it' "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "no line says why the game ends"; }
  [ -f "$profile" ] || fail "no profile saved"
  ;;
backslash_data)
  # A data folder whose name holds a backslash ("x\y", one folder) beside
  # the folder "x/y": two places, each with its profile and its lock.
  named="$work/x\\y"
  plain="$work/x/y"
  write_profile "$named/TibboLumo/tibbolumo/profile.dat" 2 5000
  # Each start from surroundings of its own (its own runtime folder): only
  # the instance lock in the data folder could tie them.
  mkdir -m 700 "$run/named" "$run/plain" "$run/third"
  XDG_DATA_HOME="$named" XDG_RUNTIME_DIR="$run/named" "$program" 2>"$work/named.err" &
  named_pid=$!
  shown_in() { ls "$1/vexo-windows" 2>/dev/null | grep -q '\.win$'; }
  wait_until "the game of the folder x\\y to show its window" shown_in "$run/named"
  XDG_DATA_HOME="$plain" XDG_RUNTIME_DIR="$run/plain" "$program" 2>"$work/plain.err" &
  plain_pid=$!
  wait_until "the game of the folder x/y to show its window" shown_in "$run/plain"
  # A second start of the folder x\y finds the lock of the first: it ends
  # with 0 and shows nothing.
  status=0
  XDG_DATA_HOME="$named" XDG_RUNTIME_DIR="$run/third" timeout 120 "$program" 2>"$work/third.err" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/third.err" >&2; fail "a second start of the folder x\\y ended with $status"; }
  ! shown_in "$run/third" || fail "a second start of the folder x\\y showed a window"
  kill -0 "$named_pid" 2>/dev/null && kill -0 "$plain_pid" 2>/dev/null || fail "one of the two games ended"
  terminate "$named_pid"
  terminate "$plain_pid"
  [ -f "$named/TibboLumo/TibboLumo.lock" ] && [ -f "$plain/TibboLumo/TibboLumo.lock" ] ||
    fail "not each folder holds its lock: $(cd "$work" && find x* -name '*.lock' | tr '\n' ' ')"
  # The progress in the folder the user named was read, and saved there.
  read -r version seconds <<<"$(profile_fields "$named/TibboLumo/tibbolumo/profile.dat")"
  [ "$version" = 3 ] && [ "$seconds" -ge 5000 ] ||
    fail "the profile in x\\y was not read and saved there ($version $seconds)"
  read -r version seconds <<<"$(profile_fields "$plain/TibboLumo/tibbolumo/profile.dat")"
  [ "$version" = 3 ] && [ "$seconds" -lt 5000 ] || fail "the profile in x/y is not a profile of its own ($version $seconds)"
  ;;
broken_pipe)
  # A damaged profile (kept aside at the save, with a line on stderr), and
  # the game's output and error going to a pipe whose reader has gone: from
  # the start, and after the first byte it read (a sound library that
  # complains of its device writes early). Each run ends by itself, with 0,
  # and saves.
  for reader in gone_at_start gone_after_a_byte; do
    rm -rf "$work/data"
    mkdir -p "$(dirname "$profile")"
    printf 'xx' >"$profile"
    status=0
    case $reader in
    gone_at_start)
      # (Python ignores SIGPIPE for itself: the game gets the default back.)
      python3 -c 'import os, signal, sys
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
r, w = os.pipe()
os.close(r)
os.dup2(w, 1)
os.dup2(w, 2)
os.execvp(sys.argv[1], sys.argv[1:])' env VEXO_QUIT_AFTER_FRAMES=60 timeout 180 "$program" || status=$?
      ;;
    gone_after_a_byte)
      (env SDL_AUDIODRIVER=alsa AUDIODEV=tibbolumo_no_such_device VEXO_QUIT_AFTER_FRAMES=60 timeout 180 "$program" \
        2>&1 || echo $? >"$work/status") | head -c 1 >/dev/null
      [ ! -f "$work/status" ] || status=$(cat "$work/status")
      rm -f "$work/status"
      ;;
    esac
    [ "$status" -eq 0 ] || fail "$reader: exit status $status"
    [ "$(profile_fields "$profile")" != none ] || fail "$reader: no profile saved"
    [ "$(cat "$profile.bad")" = xx ] || fail "$reader: the damaged profile is not kept"
  done
  ;;
full_pipe)
  # The game's output and error going to a pipe that is full and that its
  # reader does not read (a launcher that never drains it): the game runs,
  # ends by itself when asked, and ends on SIGTERM, each time saving the
  # profile (damaged, so a line goes out before the save); a sound library
  # complains of its device from its own thread meanwhile. The pipe stays
  # as its caller made it: its writes wait (the game's own do not).
  full_pipe_run() {
    local label=$1 reader
    shift
    rm -rf "$work/data" "$work/game.pid" "$work/flags"
    mkdir -p "$(dirname "$profile")"
    printf 'xx' >"$profile"
    (
      python3 -c 'import fcntl, os; os.write(1, bytes(fcntl.fcntl(1, 1032)))' # F_GETPIPE_SZ: filled
      echo "$BASHPID" >"$work/game.pid"
      status=0
      env SDL_AUDIODRIVER=alsa AUDIODEV=tibbolumo_no_such_device "$@" "$program" || status=$?
      echo "$status" >"$work/status"
      python3 -c 'import fcntl, os; print("waits" if not fcntl.fcntl(2, fcntl.F_GETFL) & os.O_NONBLOCK else "never waits")' \
        >"$work/flags"
    ) 2>&1 | sleep 600 &
    reader=$!
    started() { [ -s "$work/game.pid" ]; }
    wait_until "$label: the game to start" started
    echo "$reader" >"$work/reader.pid"
  }
  # Waits (bounded) until the run's game has ended, then checks it.
  full_pipe_ended() {
    local label=$1 deadline=$((SECONDS + 150))
    until [ -s "$work/flags" ]; do
      [ "$SECONDS" -lt "$deadline" ] || fail "$label: still running 150 s later"
      sleep 0.1
    done
    kill "$(cat "$work/reader.pid")" 2>/dev/null || true
    [ "$(cat "$work/status")" -eq 0 ] || fail "$label: exit status $(cat "$work/status")"
    [ "$(profile_fields "$profile")" != none ] || fail "$label: no profile saved"
    [ "$(cat "$profile.bad")" = xx ] || fail "$label: the damaged profile is not kept"
    [ "$(cat "$work/flags")" = waits ] || fail "$label: the caller's pipe was made one that never waits"
  }
  full_pipe_run "its own end" env VEXO_QUIT_AFTER_FRAMES=60
  full_pipe_ended "its own end"
  full_pipe_run "SIGTERM" env
  wait_window "${desktop_width}x${desktop_height}\\+0\\+0"
  # The game runs in the subshell's place once it has started (no exec: it
  # is the subshell's child).
  game=$(pgrep -P "$(cat "$work/game.pid")" -x "$(basename "$program")" | head -n 1)
  [ -n "$game" ] || fail "SIGTERM: the game's process is not found"
  kill -TERM "$game"
  full_pipe_ended "SIGTERM"
  ;;
stopped_play)
  # Stopped (SIGSTOP) for 30 s while it runs, then continued: the stop is
  # no play. The play time saved is at most the time the game ran, less the
  # stop.
  begin=$(date +%s%N)
  TIBBOLUMO_SCREEN_LOG="$work/screens" "$program" -nofullscreen 2>"$work/stderr" &
  pid=$!
  # Stopped in its main loop (which notes the screens shown), not before.
  looping() { [ -s "$work/screens" ]; }
  wait_until "the game's main loop to show a screen" looping
  kill -STOP "$pid"
  stopped=$(date +%s%N)
  sleep 30
  # The main thread's processor time (clock ticks).
  main_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/task/$pid/stat"; }
  ticks=$(main_ticks)
  kill -CONT "$pid"
  continued=$(date +%s%N)
  # Frames after the continue: the main thread has run on for 0.2 s.
  ran_on() { [ $(($(main_ticks) - ticks)) -ge 20 ]; }
  wait_until "the game to run on after the continue" ran_on
  terminate "$pid"
  ended=$(date +%s%N)
  read -r version seconds <<<"$(profile_fields "$profile")"
  [ "$version" = 3 ] || fail "no profile saved"
  most=$((((ended - begin) - (continued - stopped)) / 1000000000 + 1))
  [ "$seconds" -le "$most" ] ||
    fail "a play time of $seconds s, over a run of $(((ended - begin) / 1000000000)) s with $(((continued - stopped) / 1000000000)) s stopped"
  ;;
odd_umask)
  # One start under an odd umask (0277, then 0777), then a start under 0022:
  # each runs, keeps its instance lock and publishes its window, and saves
  # its profile; what they made is usable by its owner. Then what an earlier
  # start left unusable (its folders 000, the lock file 0400) is mended by
  # the next, where it is the game's own; the user's data folder itself is
  # not the game's: a start that may not enter it says so, truly. As a user
  # the permissions hold for (as root, a user the password database does
  # not know).
  if [ "$(id -u)" -eq 0 ]; then
    stranger_place odd-umask
    trap 'jobs -p | xargs -r kill -KILL 2>/dev/null || true; rm -rf "$place" "$run" "/tmp/vexo-windows-$user"' EXIT
    chown "$user" "$place/cwd" "$place/run"
    chmod 700 "$place/run"
    data="$place/data" runtime="$place/run" cwd="$place/cwd" game="$place/app/$(basename "$program")"
    as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups)
    tmp_windows="/tmp/vexo-windows-$user"
  else
    data="$work/data" runtime="$run" cwd="$work/cwd" game="$program" as_user=() tmp_windows=""
  fi
  umask_start() {
    local label=$1 mask=$2 status=0
    (umask "$mask" && cd "$cwd" && exec env -u VEXO_NO_DIALOGS VEXO_QUIT_AFTER_FRAMES=40 XDG_DATA_HOME="$data" \
      XDG_RUNTIME_DIR="$runtime" timeout 180 "${as_user[@]}" "$game" -nofullscreen) 2>"$work/stderr" || status=$?
    [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$label: exit status $status"; }
  }
  # No line of a profile not read or saved, a lock not had, a window not
  # published.
  umask_quiet() {
    ! grep -E '^Profile |has no instance lock|could not be published' "$work/stderr" >&2 ||
      fail "$1: the lines above"
  }
  umask_usable() {
    local unusable places=("$data" "$runtime")
    [ -z "$tmp_windows" ] || [ ! -e "$tmp_windows" ] || places+=("$tmp_windows")
    unusable=$(find "${places[@]}" -user "$(stat -c %u "$cwd")" \( -type d ! -perm -700 -o -type f ! -perm -600 \) \
      -printf '%m %p\n' 2>&1) || fail "$1: $unusable"
    [ -z "$unusable" ] || fail "$1: not usable by their owner: $unusable"
  }
  own() { [ "${#as_user[@]}" -eq 0 ] || chown -R "$user" "$@"; }
  for mask in 0277 0777; do
    rm -rf "$data" "$runtime/vexo-windows" ${tmp_windows:+"$tmp_windows"}
    mkdir -p "$data" && own "$data"
    umask_start "umask $mask" "$mask"
    umask_quiet "umask $mask"
    umask_usable "umask $mask"
    [ "$(profile_fields "$data/TibboLumo/tibbolumo/profile.dat")" != none ] || fail "umask $mask: no profile saved"
    write_profile "$data/TibboLumo/tibbolumo/profile.dat" 2 7000
    own "$data"
    umask_start "umask 0022 after $mask" 0022
    umask_quiet "umask 0022 after $mask"
    read -r version seconds <<<"$(profile_fields "$data/TibboLumo/tibbolumo/profile.dat")"
    [ "$version" = 3 ] && [ "$seconds" -ge 7000 ] || fail "umask 0022 after $mask: the profile was not read and saved"
  done
  # Left unusable by an earlier start (the folders of an older game made
  # under umask 0777, a lock file of umask 0277).
  write_profile "$data/TibboLumo/tibbolumo/profile.dat" 2 8000
  mkdir -p "$runtime/vexo-windows" ${tmp_windows:+"$tmp_windows"}
  own "$data" "$runtime/vexo-windows" ${tmp_windows:+"$tmp_windows"}
  chmod 400 "$data/TibboLumo/TibboLumo.lock"
  lock_file=$(stat -c %i "$data/TibboLumo/TibboLumo.lock")
  chmod 000 "$data/TibboLumo/tibbolumo" "$data/TibboLumo" "$runtime/vexo-windows" ${tmp_windows:+"$tmp_windows"}
  umask_start "left unusable" 0022
  umask_quiet "left unusable"
  read -r version seconds <<<"$(profile_fields "$data/TibboLumo/tibbolumo/profile.dat")"
  [ "$version" = 3 ] && [ "$seconds" -ge 8000 ] || fail "left unusable: the profile was not read and saved"
  for folder in "$data/TibboLumo" "$data/TibboLumo/tibbolumo" "$runtime/vexo-windows"; do
    [ "$(stat -c %a "$folder")" = 700 ] || fail "left unusable: $folder is $(stat -c %a "$folder")"
  done
  [ "$(stat -c '%i %a' "$data/TibboLumo/TibboLumo.lock")" = "$lock_file 600" ] ||
    fail "left unusable: the lock file was replaced, or not mended"
  # The user's data folder, not the game's: told, never taken for a file
  # that cannot be read.
  chmod 000 "$data"
  umask_start "a data folder not to be entered" 0022
  left=$(stat -c %a "$data")
  chmod 700 "$data"
  [ "$left" = 0 ] || fail "the data folder was made $left"
  grep -qxF "Profile $data/TibboLumo/tibbolumo/profile.dat cannot be reached: the folder $data may not be entered (Permission denied): the game plays on a fresh profile, writes nothing there and saves no progress" "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "a data folder not to be entered: no line says so"; }
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"
