# waiting_start_ends: a second start that waits for the window of a first one (stopped once it holds
# the instance lock, before its window) ends at once when asked to (SIGTERM, SIGHUP, SIGINT: started
# with SIGINT not ignored, as from a terminal, where a script's background job ignores it), with 0
# and no line but the one that says it waits: nothing was made; the first, let go on, runs

# The first start holds the instance lock and waits in the opening of a
# display whose server takes the connection and never answers, and is
# stopped there (as in frozen_start).
python3 "$process_dir/x_clients.py" silent >"$work/silent" &
silent=$!
numbered() { grep -q "^display " "$work/silent" 2>/dev/null; }
wait_until "the silent X server to take a display" numbered
DISPLAY=":$(sed -n 's/^display //p' "$work/silent")" "$program" 2>"$work/first.err" &
first=$!
holds_lock() { grep -Eq "FLOCK +ADVISORY +WRITE +$first " /proc/locks; }
wait_until "the first start to hold the instance lock" holds_lock
asked() { grep -q '^accepted$' "$work/silent"; }
wait_until "the first start to connect to the silent server" asked
kill -STOP "$first"
for request in TERM HUP INT; do
  # A wait far longer than the case: only the request ends it.
  # Each start's lines a file of its own: the file of the one before says
  # nothing of this one.
  err="$work/second-$request.err"
  VEXO_INSTANCE_WAIT_SECONDS=3600 env --default-signal=INT "$program" 2>"$err" &
  second=$!
  says_it_waits() { grep -q . "$err" 2>/dev/null; }
  wait_until "$request: the second start to say that it waits" says_it_waits
  kill -"$request" "$second"
  run_for_status wait "$second"
  [ "$status" -eq 0 ] || { cat "$err" >&2; fail "$request: the second start ended ($outcome)"; }
  [ "$(cat "$err")" = "TibboLumo is starting already (process $first, stopped): this start waits up to 3600 s for its window" ] ||
    { cat "$err" >&2; fail "$request: the second start's lines"; }
done
[ ! -s "$profile" ] || fail "a second start wrote the profile"
[ "$(windows | wc -l)" -eq 0 ] || fail "$(windows | wc -l) windows"
# Continued, the first start ends when asked to (or, where its bound for the
# silent server ran out first, by itself with the line that names it).
kill -CONT "$first"
kill -TERM "$first"
run_for_status wait "$first"
case "$status" in
0) ;;
1) grep -q 'did not answer in 15 s' "$work/first.err" || { cat "$work/first.err" >&2; fail "the first start ended with 1 without the silent server's line"; } ;;
*) cat "$work/first.err" >&2; fail "the first start ended ($outcome) after SIGTERM" ;;
esac
end_helper "$silent" "the silent X server"
