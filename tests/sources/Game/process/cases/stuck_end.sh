# stuck_end: the main thread stopped for good after 30 frames (VEXO_STALL_AFTER_FRAMES, as one stuck
# in the driver): SIGTERM still ends the game within a bounded time, with 0, a line that says so,
# and its profile saved

VEXO_STALL_AFTER_FRAMES=30 "$program" 2>"$work/stderr" &
pid=$!
stalled() { grep -qx 'the main loop stalls' "$work/stderr"; }
wait_until "the main loop to stall" stalled
kill -TERM "$pid"
# Bounded: the watch gives the main thread 5 s; a busy machine is slow.
ended() { ! kill -0 "$pid" 2>/dev/null || [ "$(ps -o stat= -p "$pid" | cut -c1)" = Z ]; }
deadline=$((SECONDS + 60))
until ended; do
  [ "$SECONDS" -lt "$deadline" ] || fail "still running 60 s after SIGTERM"
  sleep 0.1
done
run_for_status wait "$pid"
[ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$outcome"; }
grep -q 'did not end within 5 s of the request to end it' "$work/stderr" ||
  { cat "$work/stderr" >&2; fail "no line says why the game ends"; }
[ -f "$profile" ] || fail "no profile saved"
