# racing_starts: four starts at the same moment: one game window, the three other starts end with 0
# once it is published; a later start raises it above a window that covers it

# As a double click on a desktop icon starts it, four times.
pids=()
for i in 1 2 3 4; do
  "$program" 2>"$work/stderr$i" &
  pids+=($!)
done
running_starts() {
  local p n=0
  for p in "${pids[@]}"; do
    if kill -0 "$p" 2>/dev/null; then n=$((n + 1)); fi
  done
  echo "$n"
}
one_runs() { [ "$(running_starts)" -le 1 ]; }
wait_until "three of the four starts to end" one_runs
game=""
for i in 0 1 2 3; do
  if kill -0 "${pids[$i]}" 2>/dev/null; then
    game=${pids[$i]}
    continue
  fi
  run_for_status wait "${pids[$i]}"
  [ "$status" -eq 0 ] || { cat "$work/stderr$((i + 1))" >&2; fail "start $((i + 1)) ended ($outcome)"; }
  [ ! -s "$work/stderr$((i + 1))" ] || { cat "$work/stderr$((i + 1))" >&2; fail "start $((i + 1)) wrote to stderr"; }
done
[ -n "$game" ] || fail "no start went on to run the game"
# A start that ended did so once the window of the one that runs was there.
published || fail "starts ended before any window was published"
wait_window "${desktop_width}x${desktop_height}\\+0\\+0"
[ "$(windows | wc -l)" -eq 1 ] || fail "$(windows | wc -l) windows: $(windows | tr '\n' ' ')"
# A window over the game's, then one more start: the game's comes to the
# top. xwininfo lists the root's children from the top down.
cover_name="tibbolumo-cover-$$"
xev -name "$cover_name" -geometry "${desktop_width}x${desktop_height}+0+0" >/dev/null 2>&1 &
cover=$!
game_window=$(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) "TibboLumo":.*/\1/p' |
  while read -r id; do
    if [ "$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed -n 's/.* = \([0-9]*\)$/\1/p')" = "$game" ]; then
      echo "$id"
    fi
  done | head -n 1)
[ -n "$game_window" ] || fail "the game's window is not found"
top_window() {
  xwininfo -root -children | sed -n "s/^ *\\($game_window\\) .*/game/p; s/^ *0x[0-9a-f]* \"$cover_name\".*/cover/p" | head -n 1
}
covered() { [ "$(top_window)" = cover ]; }
wait_until "the covering window to show over the game's" covered
run_for_status timeout 120 "$program" 2>"$work/stderr5"
[ "$status" -eq 0 ] || { cat "$work/stderr5" >&2; fail "the later start ended ($outcome)"; }
on_top() { [ "$(top_window)" = game ]; }
wait_until "the game's window to be raised over the covering one" on_top
end_helper "$cover" "the covering window (xev)"
[ "$(windows | wc -l)" -eq 1 ] || fail "$(windows | wc -l) windows after the later start"
terminate "$game"
[ -f "$profile" ] || fail "no profile saved"
