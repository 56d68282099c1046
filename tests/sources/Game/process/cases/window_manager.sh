# window_manager: on an X server of the case's own (1024 x 768) under a window manager (openbox): a
# fresh profile starts fullscreen over the whole screen; Alt+Enter gives a window whose frame fits
# the screen (the picture not cut), centred, keeping the picture's 4:3, and three further round
# trips of Alt+Enter bring back exactly that whole screen and that window each time; the next start,
# windowed, fits the same way; SIGTERM ends each start with 0
# ctest: RESOURCE_LOCK own_x_server

start_xvfb -screen 0 1024x768x24 || fail "no X server of the case's own"
start_window_manager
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
  # Bounded: a window the manager never makes active fails the wait after it.
  timeout 10 xdotool windowactivate --sync "$id" key --clearmodifiers alt+Return || true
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
end_helper "$manager" "the window manager (openbox)"
stop_xvfb
