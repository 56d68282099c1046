# error_box_goes: the program without data.pak, not scripted, on an X server of the case's own: its
# error box comes up (a window of its caption), a SIGINT the caller ignores (`trap '' INT`) ends
# neither, and SIGTERM ends the game with status 1 and the box with it (its window and its process); once on a server with the core fonts that SDL's own box
# draws with (SDL's box, drawn by a child of the game), once with the built-in fonts alone (SDL's
# own box cannot start there, and SDL asks zenity: a stand-in on PATH shows the caption with
# xmessage)
# ctest: RESOURCE_LOCK own_x_server

mkdir -p "$work/app" "$work/bin"
cp "${program_files[@]}" "$work/app/"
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
  # shellcheck disable=SC2016
  bash -c 'trap "" INT; exec "$@"' ignoring-interrupts env -u VEXO_NO_DIALOGS DISPLAY="$box_display" \
    PATH="$work/bin:$PATH" "$work/app/tibbolumo" 2>"$work/stderr" &
  pid=$!
  wait_until "$fonts: the error box" box_up
  if [ "$fonts" = core ]; then
    # Started with SIGINT ignored (`trap '' INT`): an interrupt ends
    # neither the game nor its box (one the game handled would be pending
    # until it is taken).
    kill -INT "$pid"
    interrupt_taken() { ! grep -Eq '^ShdPnd:.*[2367abef]$' "/proc/$pid/status" 2>/dev/null; }
    wait_until "$fonts: the interrupt taken" interrupt_taken
    running "$pid" || { cat "$work/stderr" >&2; fail "$fonts: an ignored SIGINT ended the game"; }
    box_up || fail "$fonts: an ignored SIGINT ended the box"
  fi
  kill -TERM "$pid"
  run_for_status wait "$pid"
  [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "$fonts: $outcome"; }
  wait_until "$fonts: the error box to go with the game" box_gone
  stop_xvfb
done
