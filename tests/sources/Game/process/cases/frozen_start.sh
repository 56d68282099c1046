# frozen_start: a start stopped (SIGSTOP) once it holds the instance lock, before its window: a
# second start says at once on stderr that it waits and for how long, and ends with 5 when the wait
# (VEXO_INSTANCE_WAIT_SECONDS) is over; nothing was made; the first, let go on, runs

lock="$XDG_DATA_HOME/TibboLumo/tibbolumo/TibboLumo.lock"
# The first start holds the instance lock and then waits in the opening of
# a display whose server takes the connection and never answers: it is
# held there, before its window, however fast it starts. It is stopped
# there, so that the second start finds a first one stopped before its
# window.
python3 "$process_dir/x_clients.py" silent >"$work/silent" &
silent=$!
numbered() { grep -q "^display " "$work/silent" 2>/dev/null; }
wait_until "the silent X server to take a display" numbered
DISPLAY=":$(sed -n 's/^display //p' "$work/silent")" VEXO_INSTANCE_WAIT_SECONDS=10 "$program" 2>"$work/first.err" &
first=$!
holds_lock() {
  [ -e "$lock" ] && grep -Eq "FLOCK +ADVISORY +WRITE +$first [0-9a-f]+:[0-9a-f]+:$(stat -c %i "$lock") " /proc/locks
}
wait_until "the first start to hold the instance lock" holds_lock
asked() { grep -q '^accepted$' "$work/silent"; }
wait_until "the first start to connect to the silent server" asked
kill -STOP "$first"
! published || fail "the first start published a window it cannot have made"
VEXO_INSTANCE_WAIT_SECONDS=10 "$program" 2>"$work/second.err" &
second=$!
says_it_waits() { grep -q . "$work/second.err"; }
wait_until "the second start to say that it waits" says_it_waits
# At once: while it still waits.
kill -0 "$second" 2>/dev/null || { cat "$work/second.err" >&2; run_for_status wait "$second"; fail "the second start ended ($outcome) without saying that it waited"; }
run_for_status wait "$second"
[ "$status" -eq 5 ] || { cat "$work/second.err" >&2; fail "the second start ended ($outcome)"; }
[ "$(cat "$work/second.err")" = "TibboLumo is starting already (process $first, stopped): this start waits up to 10 s for its window
TibboLumo is starting already, and its window has not come in 10 s: this start ends" ] ||
  { cat "$work/second.err" >&2; fail "the second start's lines"; }
[ ! -s "$profile" ] || fail "the second start wrote the profile"
[ "$(windows | wc -l)" -eq 0 ] || fail "$(windows | wc -l) windows"
# Continued, the first start still ends when asked to, and gives the lock
# back.
# Its wait for the silent server is bounded (15 s) and ran on while it was
# stopped: it ends when asked to (0), or, where the bound ran out first, by
# itself with 1 and the line that names the display.
kill -CONT "$first"
kill -TERM "$first"
run_for_status wait "$first"
case "$status" in
0) ;;
1) grep -q 'did not answer in 15 s' "$work/first.err" || { cat "$work/first.err" >&2; fail "the first start ended with 1 without the silent server's line"; } ;;
*) cat "$work/first.err" >&2; fail "the first start ended ($outcome) after SIGTERM" ;;
esac
holds_lock && fail "the instance lock is still held"
end_helper "$silent" "the silent X server"
