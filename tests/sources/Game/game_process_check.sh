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
#                     cannot start (cut or emptied, a font's face file that
#                     does not read whole, an empty font file), in a
#                     scripted run: exit 1 as a bad resource, and the lines
#                     on stderr name the innermost file at fault (the
#                     package itself when it is not a readable ZIP)
#   silent_losses     the program beside a data.pak with one damaged part it
#                     can run without (the particle file, the menu's music,
#                     the balance constants, a design size that is not a
#                     number, seen by a level stepped with levelstep): it runs
#                     on, and stderr names the file and the reason in one
#                     line, once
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
#                     exit (VEXO_QUIT_AFTER_FRAMES), SIGTERM, SIGHUP
#   signals           SIGINT and SIGHUP end a running game as SIGTERM does:
#                     status 0 and the profile saved
#   display_lost      the display goes away under a running game: its window
#                     destroyed by another client (xdotool windowclose) closes
#                     it the usual way (status 0); its connection killed
#                     (xdotool windowkill) or its X server ended (a server of
#                     the case's own) ends it with status 1 and a line naming
#                     the display; each time the profile is saved
#   settings_dialog   "settings": the video-settings dialog shows the package's
#                     words (its title); SIGTERM while it is up ends the game
#                     with status 0, no error, the profile saved
#   error_box_goes    the program without data.pak, not scripted: its error
#                     box comes up (drawn by SDL in a child process, or a
#                     zenity stand-in on PATH where SDL asks zenity); SIGTERM
#                     ends the game with status 1 and the box with it
#   named_failures    a start that cannot show the game says what failed:
#                     the video driver SDL_VIDEODRIVER names, the X server of
#                     a DISPLAY where none runs (exit 1), the OpenGL version
#                     found against the one needed (exit 2, the caption of a
#                     failed start), the missing data.pak and where it was
#                     looked for (exit 1)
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
#   file_size_limit   under `ulimit -f 0` (every write to a file fails) a
#                     scripted run goes to its end, not killed by SIGXFSZ:
#                     one stderr line says that the profile was not saved
#                     (File too large), and no temporary file is left, of
#                     the profile or of the published window
#   fifo_files        a FIFO as the profile, then as the video settings:
#                     the game shows its window and ends with 0 on SIGTERM;
#                     the FIFO profile is kept as profile.dat.bad beside the
#                     saved one, the video settings' FIFO stays
set -euo pipefail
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

# A failed case leaves no game running (CTest would wait for its output).
trap 'jobs -p | xargs -r kill -KILL 2>/dev/null || true; rm -rf "$run"' EXIT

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
  mkdir -p data
  printf 'broken.game' >data/tibbolumo.game.alias
  printf '<Flow Start="Title"/>' >broken.game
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
  mkdir -p data
  printf 'sizeless.game' >data/tibbolumo.game.alias
  printf '<Game><ScreenFlow><Resource Path="data/flow/tibbolumo.flow"/></ScreenFlow></Game>' >sizeless.game
  printf 'no_such_sizes.xml' >data/sizes.xml.alias
  status=0
  "$program" Starter 2>"$work/stderr" || status=$?
  [ "$status" -eq 2 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
  grep -qxF 'In: SizeManager::SizeManager' "$work/stderr" || { cat "$work/stderr" >&2; fail "not the design sizes' error"; }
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
  # Flips one byte in the middle of a member's stored bytes, so that the
  # member no longer reads whole (its checksum fails).
  flip_member() {
    local file=$1 name=$2 at header length extra data byte
    at=$(grep -obUaF "$name" "$file" | head -n 1 | cut -d: -f1)
    header=$((at - 30))
    length=$(od -An -tu4 -j$((header + 18)) -N4 "$file" | tr -d ' ')
    extra=$(od -An -tu2 -j$((header + 28)) -N2 "$file" | tr -d ' ')
    data=$((at + ${#name} + extra + length / 2))
    byte=$(od -An -tu1 -j"$data" -N1 "$file" | tr -d ' ')
    printf "\\$(printf '%03o' $((byte ^ 0x55)))" | dd of="$file" bs=1 seek="$data" conv=notrunc status=none
  }
  # Each case: how the package is damaged, then the "Resource: " line and
  # the "Description: " line stderr must hold (extended expressions).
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
    flip:*) flip_member "$work/app/data.pak" "common/${how#flip:}" ;;
    esac
    status=0
    VEXO_QUIT_AFTER_FRAMES=100000 timeout 180 "$work/app/tibbolumo" 2>"$work/stderr" || status=$?
    [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "$how: exit status $status"; }
    grep -qxE "Resource: $resource" "$work/stderr" || { cat "$work/stderr" >&2; fail "$how: $resource is not named"; }
    grep -qxE "Description: $description" "$work/stderr" ||
      { cat "$work/stderr" >&2; fail "$how: no \"$description\""; }
    grep -qF 'catch(const GluckBadResource &gluck): In: ' "$work/stderr" || { cat "$work/stderr" >&2; fail "$how: no box"; }
  done <<'CASES'
cut|/.*/app/data\.pak|Not a readable ZIP: .+
emptied|/.*/app/data\.pak|Not a readable ZIP: .+
flip:data/fonts/DejaVuSans.ttf|data/fonts/DejaVuSans\.ttf|Failed to load TrueType font face\.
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
    status=0
    if [ "$file" = data/sizes.xml ]; then
      # The field's size is read when a level is first laid out: a level
      # stepped over the same package.
      timeout 180 "$(dirname "$program")/../tests/levelstep" --pak "$work/app/data.pak" \
        "$work/unpacked/common/data/levels/level1.xml" 5 >/dev/null 2>"$work/stderr" || status=$?
    else
      # The game runs on until the line is there (the menu's music starts
      # once the splash has gone, however long its pictures take), then it
      # is asked to end.
      "$work/app/tibbolumo" 2>"$work/stderr" &
      pid=$!
      named() {
        grep -qE "$line" "$work/stderr" && return 0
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
  done <<'CASES'
data/game/fx.ptc|junk|^mp::ParticleSystem::load_file: .*fx\.ptc: 
data/music/main_theme.mp3|junk|^vexo::noise::MusicPlayer: the track ".*main_theme" is silent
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
    esac
    [ "$status" -eq "$expected" ] || { cat "$work/stderr" >&2; fail "$how: exit status $status"; }
    grep -qE "$line" "$work/stderr" || { cat "$work/stderr" >&2; fail "$how: no \"$line\""; }
    ! grep -qF 'set DISPLAY' "$work/stderr" || { cat "$work/stderr" >&2; fail "$how: told to set DISPLAY"; }
  done <<CASES
driver|1|^no display: the video driver "bogus" named by SDL_VIDEODRIVER did not start: 
server|1|^no display: the X server of the display ":987" \\(DISPLAY\\) did not accept the connection: 
opengl|2|^Description: No rendering hardware could be started: OpenGL 2\\.1 .+ found, OpenGL 3\\.3 core needed\$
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
      Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
      server=$!
      has_number() { [ "$(wc -l <"$work/display")" -ge 1 ]; }
      wait_until "the case's X server to choose a display" has_number
      DISPLAY=":$(head -n 1 "$work/display")" "$program" 2>"$work/stderr" &
      pid=$!
      wait_until "the game to publish its window" published
      own_window() { DISPLAY=":$(head -n 1 "$work/display")" xdotool search --name '^TibboLumo$' >/dev/null 2>&1; }
      wait_until "the game's window on the case's display" own_window
      kill -TERM "$server"
      wait "$server" || true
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
  # Where SDL asks zenity for the box, a stand-in that shows nothing and
  # waits, as a box does, and says that it runs.
  printf '#!/bin/sh\necho $$ >"%s/box.pid"\nexec sleep 3600\n' "$work" >"$work/bin/zenity"
  chmod +x "$work/bin/zenity"
  env -u VEXO_NO_DIALOGS PATH="$work/bin:$PATH" "$work/app/tibbolumo" 2>"$work/stderr" &
  pid=$!
  # The box is up once the stand-in runs, or once a window of the box's
  # caption belongs to the game or to a child of it. A child alone is not
  # the box: on a busy machine a child of the game can come and go before
  # the one that shows the box starts.
  box_up() {
    local window owner
    [ -s "$work/box.pid" ] && return 0
    for window in $(xdotool search --all --name 'catch\(const' 2>/dev/null); do
      owner=$(xdotool getwindowpid "$window" 2>/dev/null) || continue
      [ "$owner" = "$pid" ] || [ "$(ps -o ppid= -p "$owner" 2>/dev/null | tr -d ' ')" = "$pid" ] && return 0
    done
    return 1
  }
  wait_until "the error box" box_up
  # Whatever draws the box: the game's children now.
  children=$(pgrep -P "$pid" | tr '\n' ' ' || true)
  [ -n "$children" ] || { cat "$work/stderr" >&2; fail "the box is not a child of the game"; }
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
  box_gone() {
    local child
    for child in $children; do
      # A zombie waits for its (gone) parent's reaping: it is no box.
      [ "$(ps -o stat= -p "$child" 2>/dev/null | cut -c1)" = "" ] ||
        [ "$(ps -o stat= -p "$child" 2>/dev/null | cut -c1)" = Z ] || return 1
    done
  }
  wait_until "the error box to go with the game" box_gone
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
*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"
