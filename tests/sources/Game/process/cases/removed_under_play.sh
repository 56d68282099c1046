# removed_under_play: the game's folders removed or moved away under a running game, where another
# user's process held a lock on the profile's folder (taken while others could read it): the game
# makes its folders again and locks them anew (its note in the new lock file), so
# that a later start with a runtime folder of its own raises it and ends with 0, nothing on stderr,
# within 15 s, and the game ends with 0 on SIGTERM, its profile saved in the new folder (only root can
# act as two users: else the rest alone). Then a game asked to end, held at the first step of its end
# (and stopped), whose data folder is removed and taken by a later start before its save: its save
# (its own or its end watch's) writes nothing in the later start's folder, says why, and the game
# ends with 0 within 3 s of being let go; the later start runs on, and saves its profile there at its
# own end
# ctest: TIMEOUT 480

mark="TIBBOLUMO_CASE=$run"
if [ "$(id -u)" -eq 0 ]; then
  stranger_place removed-under-play
  chown "$user" "$place/cwd"
  game_program="$place/app/$(basename "$program")"
  as_user=(env "$mark" setpriv --reuid="$user" --regid="$user" --clear-groups env -C "$place/cwd")
  mkdir -m 700 "$place/run/a" "$place/run/b"
  chown -R "$user" "$place/run"
  data="$place/data"
  lock="$data/TibboLumo/tibbolumo/TibboLumo.lock"
  for how in removed moved; do
    rm -rf "$data"
    mkdir -m 755 -p "$data/TibboLumo/tibbolumo"
    chmod 755 "$data" "$data/TibboLumo"
    chown -R "$user" "$data"
    # Root's lock on the profile's folder, taken before its process says so
    # (flock becomes that process: its end lets the lock go).
    rm -f "$work/locked"
    flock -F -x -n "$data/TibboLumo/tibbolumo" -c "touch '$work/locked'; exec sleep 600" &
    locker=$!
    locked() { [ -e "$work/locked" ]; }
    wait_until "$how: root's lock on the profile's folder" locked
    "${as_user[@]}" XDG_DATA_HOME="$data" HOME="$data" XDG_RUNTIME_DIR="$place/run/a" "$game_program" \
      2>"$work/first.err" &
    game=$!
    shown() { [ "$(marked_windows | wc -l)" -ge 1 ]; }
    wait_until "$how: the game's window" shown
    noted() { [ "$(head -n 1 "$lock" 2>/dev/null)" = "process $game" ]; }
    wait_until "$how: the game's note" noted
    # The user's data folder stays (the user could not make it again in
    # root's place): the game's folders in it go.
    if [ $how = removed ]; then rm -rf "$data/TibboLumo"; else mv "$data/TibboLumo" "$data/moved"; fi
    wait_until "$how: the game's note in the folder made again" noted
    began=$EPOCHREALTIME
    "${as_user[@]}" XDG_DATA_HOME="$data" HOME="$data" XDG_RUNTIME_DIR="$place/run/b" "$game_program" \
      2>"$work/later.err" &
    later=$!
    ends_alone() {
      [ "$(marked_windows | wc -l)" -lt 2 ] || { cat "$work"/*.err >&2; fail "$how: two games run"; }
      ! kill -0 "$later" 2>/dev/null
    }
    wait_until "$how: the later start to end" ends_alone
    run_for_status wait "$later"
    took=$(since "$began")
    [ "$status" -eq 0 ] || { cat "$work/later.err" >&2; fail "$how: the later start ended with $status"; }
    [ ! -s "$work/later.err" ] || { cat "$work/later.err" >&2; fail "$how: the later start wrote to stderr"; }
    awk -v took="$took" 'BEGIN { exit !(took < 15) }' || fail "$how: the later start took $took s to end"
    kill -0 "$game" 2>/dev/null || { cat "$work/first.err" >&2; fail "$how: the game ended"; }
    terminate "$game"
    [ "$(profile_fields "$data/TibboLumo/tibbolumo/profile.dat")" != none ] ||
      { cat "$work/first.err" >&2; fail "$how: no whole profile saved in the new folder"; }
    kill "$locker"
    run_for_status wait "$locker"
    [ "$status" -eq 143 ] || fail "$how: root's lock ended with $status, not by the SIGTERM sent"
  done
fi

# A save held back until another start took the folder made again.
data="$work/gone"
lock="$data/TibboLumo/tibbolumo/TibboLumo.lock"
hold="$work/hold"
mkdir -m 700 "$run/a" "$run/b"
rm -rf "$data"
: >"$hold"
env "$mark" XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$run/a" VEXO_HOLD_AT=KeyboardDisconnected VEXO_HOLD_FILE="$hold" \
  "$program" 2>"$work/first.err" &
game=$!
shown() { [ "$(marked_windows | wc -l)" -ge 1 ]; }
wait_until "the first game's window" shown
noted() { [ "$(head -n 1 "$lock" 2>/dev/null)" = "process $1" ]; }
wait_until "the first game's note" noted "$game"
kill -TERM "$game"
held() { grep -qx "held at KeyboardDisconnected" "$work/first.err"; }
wait_until "the first game's end to be held" held
# Stopped meanwhile, its end watch too: however long the later start takes
# on a busy machine, the first game's save comes after it.
kill -STOP "$game"
rm -rf "$data"
env "$mark" XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$run/b" "$program" 2>"$work/later.err" &
later=$!
wait_until "the later start's note" noted "$later"
began=$EPOCHREALTIME
rm "$hold"
kill -CONT "$game"
run_for_status wait "$game"
took=$(since "$began")
[ "$status" -eq 0 ] || { cat "$work/first.err" >&2; fail "the first game ended with $status"; }
awk -v took="$took" 'BEGIN { exit !(took < 3) }' ||
  { cat "$work/first.err" >&2; fail "the first game took $took s to end once let go"; }
[ ! -s "$data/TibboLumo/tibbolumo/profile.dat" ] ||
  { cat "$work/first.err" >&2; fail "the first game saved in the later start's folder"; }
grep -qxF "Profile not saved to $data/TibboLumo/tibbolumo/profile.dat: another start of the game plays on it now" \
  "$work/first.err" || { cat "$work/first.err" >&2; fail "the first game did not say why it saved nothing"; }
kill -0 "$later" 2>/dev/null || { cat "$work/later.err" >&2; fail "the later start ended"; }
terminate "$later"
[ "$(profile_fields "$data/TibboLumo/tibbolumo/profile.dat")" != none ] ||
  { cat "$work/later.err" >&2; fail "the later start saved no whole profile"; }
