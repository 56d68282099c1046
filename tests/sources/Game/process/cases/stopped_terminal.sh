# stopped_terminal: the game started from a terminal that the player stopped with Ctrl-S (XOFF),
# whose output waits for ever: the game's lines there (a damaged profile at the start, lines on the
# way out) never hold it. Its window comes, SIGTERM ends it with 0 and its profile saved

mkdir -p "$(dirname "$profile")"
printf 'not a profile at all' >"$profile"
python3 "$process_dir/stopped_terminal.py" "$work/pid" "$program" &
runner=$!
has_pid() { [ -s "$work/pid" ]; }
wait_until "the game to start on the stopped terminal" has_pid
pid=$(cat "$work/pid")
wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+"
kill -TERM "$pid"
run_for_status wait "$runner"
[ "$status" -eq 0 ] || fail "$outcome after SIGTERM"
[ "$(profile_fields "$profile")" != none ] || fail "the profile was not saved"
