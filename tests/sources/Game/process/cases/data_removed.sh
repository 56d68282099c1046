# data_removed: the data folder removed, or moved away, under a running game: the game makes its
# folders again and locks them anew (its note in the lock file again), so that two later starts, each
# with a runtime folder of its own, raise it and end with 0 and nothing on stderr within 15 s, one
# game all along; the game then ends within 3 s of its SIGTERM, with 0, its profile saved in the
# new folder

mark="TIBBOLUMO_CASE=$run"
mkdir -m 700 "$run/a" "$run/b" "$run/c"
data="$work/gone"
lock="$data/TibboLumo/tibbolumo/TibboLumo.lock"
for how in removed moved; do
  rm -rf "$data" "$work/moved"
  env "$mark" XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$run/a" "$program" 2>"$work/first.err" &
  game=$!
  shown() { [ "$(marked_windows | wc -l)" -ge 1 ]; }
  wait_until "$how: the game's window" shown
  noted() { [ "$(head -n 1 "$lock" 2>/dev/null)" = "process $game" ]; }
  wait_until "$how: the game's note" noted
  if [ $how = removed ]; then rm -rf "$data"; else mv "$data" "$work/moved"; fi
  wait_until "$how: the game's note in the folder made again" noted
  for later in b c; do
    later_start_raises "$how, start $later" XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$run/$later"
  done
  kill -0 "$game" 2>/dev/null || { cat "$work/first.err" >&2; still_running "$game" "$how: the game"; }
  began=$EPOCHREALTIME
  kill -TERM "$game"
  run_for_status wait "$game"
  took=$(since "$began")
  [ "$status" -eq 0 ] || { cat "$work/first.err" >&2; fail "$how: the game ended ($outcome)"; }
  awk -v took="$took" 'BEGIN { exit !(took < 3) }' || fail "$how: the game took $took s to end after its SIGTERM"
  [ "$(profile_fields "$data/TibboLumo/tibbolumo/profile.dat")" != none ] ||
    { cat "$work/first.err" >&2; fail "$how: no whole profile saved"; }
done
