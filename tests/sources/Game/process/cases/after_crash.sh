# after_crash: a start after the running game was killed runs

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
