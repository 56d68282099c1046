# after_crash: a start after the running game was killed runs

"$program" &
pid=$!
wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+"
kill -KILL "$pid"
run_for_status wait "$pid"
[ "$status" -eq 137 ] || fail "the game the case killed with SIGKILL: $outcome"
# The X server drops the dead window a moment later.
no_windows() { [ -z "$(windows)" ]; }
wait_until "the killed game's window to go" no_windows
"$program" &
pid=$!
wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+"
terminate "$pid"
