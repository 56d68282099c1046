# window_choice: the window mode the player chooses is the game's and the profile keeps it:
# "-nofullscreen" on a fresh profile gives a window smaller than the screen, and so does the next
# start without arguments; on a fresh profile again, "settings" opens its dialog in the middle of
# the screen, "No (Window mode)" and OK there give a window, and the next "settings" opens on the
# window mode (OK at once gives a window again); each start ends with 0 on SIGTERM, the profile
# windowed (on an X server of the case's own, 1280 x 1024)
# ctest: RESOURCE_LOCK own_x_server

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
    run_for_status wait "$pid"
    fail "$what: the game ended ($outcome) before its dialog showed (stderr: $(cat "$work/stderr"))"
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
