# no_display: without a display (DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER unset) it says so on
# stderr and exits 1 by itself, having made nothing: no window, no profile

run_for_status env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 120 "$program" 2>"$work/stderr"
[ "$status" -ne 124 ] || fail "gave up waiting for the start without a display to end after 120 s"
[ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "$outcome"; }
[ "$(cat "$work/stderr")" = "no display: set DISPLAY or start a desktop session" ] ||
  { cat "$work/stderr" >&2; fail "not the no-display line alone on stderr"; }
[ ! -e "$profile" ] || fail "a profile was written"
! published || fail "a window was made"
