# ended_failed_start: a start asked to end (SIGTERM, then SIGINT) while it starts, held at a step of
# its start meanwhile, that then fails (its screen flow starts at an entry it does not have), not
# scripted, on an X server of the case's own: it ends with its failure's status (1), the error's lines
# on stderr, and leaves nothing behind (no box's window, no process of the game's: no box waits for an
# answer that the request has given already)
# ctest: RESOURCE_LOCK own_x_server

unpack_program
sed -i 's/<Flow Start="[^"]*"/<Flow Start="Nowhere"/' "$pack/common/data/flow/tibbolumo.flow"
grep -qF '<Flow Start="Nowhere"' "$pack/common/data/flow/tibbolumo.flow" || fail "no start entry to change"
repack_program
start_own_xvfb -screen 0 1024x768x24 -noreset || fail "no X server of the case's own"
box_display="$xvfb_display"
hold="$work/hold"
# Nothing of the game's is left: no window of a box's caption on the case's
# own server (nothing else draws there), no process of the game's (the game,
# or a child of it that draws a box).
nothing_left() {
  local windows
  windows=$(DISPLAY="$box_display" xwininfo -root -children 2>/dev/null) || fail "$signal: the case's X server went away"
  ! grep -qF '"catch(const ' <<<"$windows" && ! pgrep -s $$ -f "^$program" >/dev/null
}
for signal in TERM INT; do
  # No line of the round before counts as this start's.
  rm -rf "$work/data" "$work/stderr"
  mkdir -p "$work/data"
  touch "$hold"
  env -u VEXO_NO_DIALOGS --default-signal=INT DISPLAY="$box_display" VEXO_HOLD_AT=GameFileOpened \
    VEXO_HOLD_FILE="$hold" "$program" 2>"$work/stderr" &
  pid=$!
  held() { grep -qx 'held at GameFileOpened' "$work/stderr"; }
  wait_until "$signal: the start to be held" held
  kill -"$signal" "$pid"
  rm "$hold"
  run_for_status wait "$pid"
  [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "$signal: exit status $status"; }
  grep -Eqx 'Description: (.+: )?the start entry "Nowhere" is no entry of the flow' "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "$signal: the error's lines are missing"; }
  wait_until "$signal: nothing of the game's to be left" nothing_left
done
stop_xvfb
