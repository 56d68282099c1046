# display_lost: the display goes away under a running game: its window destroyed by another client
# (xdotool windowclose) closes it the usual way (status 0); its connection killed (xdotool
# windowkill) or its X server ended (a server of the case's own) ends it with status 1 and a line
# naming the display; each time the profile is saved
# ctest: RESOURCE_LOCK own_x_server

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
  run_for_status wait "$pid"
  if [ "$way" = close ]; then
    [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$way: $outcome"; }
    grep -qF 'A window of the program was destroyed from outside' "$work/stderr" ||
      { cat "$work/stderr" >&2; fail "$way: no line says why the game ends"; }
  else
    [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "$way: $outcome"; }
    grep -qE '^The connection to the display ".+" was lost' "$work/stderr" ||
      { cat "$work/stderr" >&2; fail "$way: no line says why the game ends"; }
  fi
  [ -f "$profile" ] || { cat "$work/stderr" >&2; fail "$way: no profile saved"; }
done
