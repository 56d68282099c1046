# end_requests: a request to end the game is answered truthfully wherever it finds the game. SIGTERM
# while the start is held past the watch's 5 s (in SDL's video start after the X server answered,
# and after the profile is set up) ends the game through its main loop once the start gets there:
# status 0, saved, with no line that blames the X server or says the game did not end; a teardown
# held past 5 s after the game's own save runs to its end; an outside SIGALRM does not end the
# game; an outside SIGXCPU is told as what it is, not as a processor time limit
# ctest: TIMEOUT 480

hold="$work/hold"
held() { grep -qx "held at $1" "$work/stderr"; }
# Whole seconds since the request, past the watch's first bound (5 s).
past_first_bound() { [ "$SECONDS" -ge $((sent + 7)) ]; }
# The signal (its number) is no longer pending for the process: taken.
taken() {
  local mask
  mask=$(sed -n 's/^ShdPnd:[[:space:]]*//p' "/proc/$pid/status")
  [ $((0x$mask & (1 << ($1 - 1)))) -eq 0 ]
}
expect_plain_end() {
  run_for_status wait "$pid"
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$1: $outcome"; }
  [ -f "$profile" ] || fail "$1: no profile saved"
  if grep -q 'does not answer\|did not end within\|did not finish' "$work/stderr"; then
    cat "$work/stderr" >&2
    fail "$1: the end was told as a stuck one"
  fi
}

# Held in the start: in SDL's video start (the X server has answered), and
# once the profile is set up for the end's save, before the main loop.
for moment in "video start" SoundSwitchesAndMainTheme; do
  rm -rf "$work/data"
  : >"$hold"
  VEXO_HOLD_AT="$moment" VEXO_HOLD_FILE="$hold" "$program" 2>"$work/stderr" &
  pid=$!
  wait_until "the start to be held at $moment" held "$moment"
  kill -TERM "$pid"
  sent=$SECONDS
  wait_until "the watch's first bound to pass" past_first_bound
  rm "$hold"
  expect_plain_end "SIGTERM held at $moment"
done

# Held in the end, after the game's own save.
rm -rf "$work/data"
: >"$hold"
VEXO_HOLD_AT=PreloaderDeleted VEXO_HOLD_FILE="$hold" "$program" 2>"$work/stderr" &
pid=$!
wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+"
kill -TERM "$pid"
sent=$SECONDS
wait_until "the end to be held after its save" held PreloaderDeleted
wait_until "the watch's first bound to pass" past_first_bound
rm "$hold"
expect_plain_end "SIGTERM, the end held after its save"
grep -qx 'let go at PreloaderDeleted' "$work/stderr" ||
  { cat "$work/stderr" >&2; fail "the end held after its save was cut short"; }

# An alarm that nobody of the game's asked for: the game plays on, and ends
# as usual when asked.
rm -rf "$work/data"
"$program" 2>"$work/stderr" &
pid=$!
wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+"
kill -ALRM "$pid"
wait_until "SIGALRM to be taken" taken 14
still_running "$pid" "after SIGALRM from outside, the game"
kill -TERM "$pid"
expect_plain_end "SIGALRM from outside, then SIGTERM"

# SIGXCPU from another process, with no processor time limit set.
rm -rf "$work/data"
"$program" 2>"$work/stderr" &
pid=$!
wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+"
kill -XCPU "$pid"
expect_plain_end "SIGXCPU from outside"
if grep -q 'ulimit -t) is reached' "$work/stderr"; then
  cat "$work/stderr" >&2
  fail "SIGXCPU from outside was told as a processor time limit"
fi
grep -q "^SIGXCPU came from process $BASHPID, not from a processor time limit" "$work/stderr" ||
  { cat "$work/stderr" >&2; fail "no line says where SIGXCPU came from"; }
