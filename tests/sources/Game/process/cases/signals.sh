# signals: SIGINT and SIGHUP end a running game as SIGTERM does: status 0 and the profile saved; so
# do SIGTERM, SIGINT and SIGHUP that come early, while the game's libraries start or once it holds
# its instance lock (the game held there meanwhile), before its window

for signal in INT HUP; do
  rm -f "$profile"
  # A background job of a script starts with SIGINT ignored: given back.
  env --default-signal=INT "$program" &
  pid=$!
  wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+"
  terminate "$pid" "$signal"
  [ -f "$profile" ] || fail "SIG$signal: no profile saved"
done
# Early, the game held (stopped) at a moment of its start while the signal
# comes: as its libraries start (stopped there by stop_at_start, a library
# loaded before them), and once it holds its instance lock, before its
# window. It ends as a running game does.
[ -n "$tests_program" ] || fail "the tests' program is needed (stop_at_start lies beside it)"
stopper="$(dirname "$tests_program")/libstop_at_start.so"
stopped() { [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ]; }
locked() { [ -e "$work/data/TibboLumo/tibbolumo/TibboLumo.lock" ]; }
for moment in libraries lock; do
  for signal in TERM INT HUP; do
    rm -rf "$work/data"
    mkdir -p "$work/data"
    if [ "$moment" = libraries ]; then
      env --default-signal=INT LD_PRELOAD="$stopper" "$program" 2>"$work/stderr" &
      pid=$!
    else
      env --default-signal=INT "$program" 2>"$work/stderr" &
      pid=$!
      wait_until "the game to take its instance lock" locked
      kill -STOP "$pid"
    fi
    wait_until "the game to stop ($moment)" stopped
    kill -"$signal" "$pid"
    kill -CONT "$pid"
    run_for_status wait "$pid"
    [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "SIG$signal at the $moment: $outcome"; }
    [ -f "$profile" ] || fail "SIG$signal at the $moment: no profile saved"
  done
done
