# closed_at_start: on an X server of the case's own, a window closer (window_closer, beside
# TESTS_PROGRAM, which runs the game and stops it meanwhile) destroys the first window the game
# makes, as soon as the server has made it (the renderer's own window, before the renderer starts;
# on a busy machine the game may be done with that one first, and then its own window goes the same
# way): the game ends as its close button ends it, by itself, with status 0, the line of a window
# destroyed from outside and its profile saved; no X error, no rendering failure
# ctest: RESOURCE_LOCK own_x_server

start_xvfb -screen 0 1024x768x24 -noreset || fail "no X server of the case's own"
# The closer runs the game, stopped while the closer destroys the window.
run_for_status timeout 120 "$(dirname "$tests_program")/window_closer" "$program" >"$work/closer" 2>"$work/stderr"
grep -q '^destroyed ' "$work/closer" || fail "the window closer destroyed nothing ($(cat "$work/closer"))"
[ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$outcome"; }
[ "$(cat "$work/stderr")" = "A window of the program was destroyed from outside: it is closed" ] ||
  { cat "$work/stderr" >&2; fail "not the line of a window destroyed from outside alone on stderr"; }
[ -f "$profile" ] || fail "no profile saved"
stop_xvfb
