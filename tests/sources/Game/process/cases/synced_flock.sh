# synced_flock: one profile, one game, where the profile lies in a synced folder of the player's that
# others may read (0755), reached from two data folders through the player's links, and another
# user's process holds a lock on that folder: while a game runs, a later start by the other data
# folder, with a runtime folder of its own, raises it and ends with 0 and nothing on stderr within
# 15 s (not after its wait, 20 s here), no second window; the game then ends with 0, its profile
# saved whole. The player a user the password database does not know, the lock root's or a third
# user's; and root as the player, the lock that user's (only root can act as two users: else
# skipped, status 77)

[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to act as two users"; exit 77; }
mark="TIBBOLUMO_CASE=$run"
stranger_place synced-flock-player
player=$user player_place=$place
stranger_place synced-flock-other
other=$user other_place=$place
# The lock holder's own child (the sleep that holds it) goes with it.
trap 'for job in $(jobs -p); do pkill -KILL -P "$job"; kill -KILL "$job"; done 2>/dev/null || true
  rm -rf "$player_place" "$other_place" "$run"' EXIT
chown "$player" "$player_place/cwd"
mkdir -m 1777 "$player_place/marks"
program="$player_place/app/$(basename "$program")"
for pair in user:root user:other root:user; do
  plays=${pair%:*} locks=${pair#*:}
  place=$player_place
  rm -rf "$place/synced" "$place/a" "$place/b" "$place/run"
  synced="$place/synced"
  mkdir -m 755 "$synced"
  mkdir -m 700 "$place/a" "$place/b" "$place/run" "$place/run/a" "$place/run/b"
  write_profile "$synced/profile.dat" 3 100
  chmod 600 "$synced/profile.dat"
  for home in a b; do
    mkdir -p "$place/$home/TibboLumo/tibbolumo"
    ln -s "$synced/profile.dat" "$place/$home/TibboLumo/tibbolumo/profile.dat"
  done
  if [ "$plays" = user ]; then
    chown -R "$player:$player" "$synced" "$place/a" "$place/b" "$place/run"
    chown -h "$player:$player" "$place/a/TibboLumo/tibbolumo/profile.dat" "$place/b/TibboLumo/tibbolumo/profile.dat"
    as_player=(setpriv --reuid="$player" --regid="$player" --clear-groups env -C "$place/cwd")
  else
    as_player=(env)
  fi
  case $locks in
  root) as_locker=(env) ;;
  other) as_locker=(setpriv --reuid="$other" --regid="$other" --clear-groups) ;;
  user) as_locker=(setpriv --reuid="$player" --regid="$player" --clear-groups) ;;
  esac
  # The other user's lock on the synced folder, taken before its process
  # says so (flock becomes that process: its end lets the lock go).
  rm -f "$place/marks/locked"
  "${as_locker[@]}" flock -x -n "$synced" -c "touch '$place/marks/locked'; exec sleep 600" &
  locker=$!
  locked() { [ -e "$place/marks/locked" ]; }
  wait_until "$pair: the other user's lock on the synced folder" locked
  env "$mark" XDG_DATA_HOME="$place/a" HOME="$place/a" XDG_RUNTIME_DIR="$place/run/a" "${as_player[@]}" "$program" \
    2>"$work/first.err" &
  game=$!
  shown() { [ "$(marked_windows | wc -l)" -ge 1 ]; }
  wait_until "$pair: the game's window" shown
  later_start_raises "$pair, by the other data folder" VEXO_INSTANCE_WAIT_SECONDS=20 XDG_DATA_HOME="$place/b" \
    HOME="$place/b" XDG_RUNTIME_DIR="$place/run/b" "${as_player[@]}"
  kill -0 "$game" 2>/dev/null || { cat "$work/first.err" >&2; still_running "$game" "$pair: the game"; }
  terminate "$game"
  read -r version seconds <<<"$(profile_fields "$synced/profile.dat")"
  [ "$version" = 3 ] && [ "$seconds" -ge 100 ] ||
    { cat "$work/first.err" >&2; fail "$pair: the profile was not saved whole ($version $seconds)"; }
  [ "$(stat -c %a "$synced")" = 755 ] || fail "$pair: the synced folder is $(stat -c %a "$synced") now"
  pkill -TERM -P "$locker"
  run_for_status wait "$locker"
  [ "$status" -eq 143 ] || fail "$pair: the other user's lock holder ended ($outcome), not by the SIGTERM the case sent"
done
