# stranger_flock: another user's process that holds a lock on the player's data folders (readable by
# others: the profile's folder and the application's folder, made 0755) keeps no start of the player
# waiting: of two starts of the player 0.05 s apart, one runs and the other raises it and ends with 0,
# and the game saves its profile there (only root can act as two users: else skipped, status 77)

# The case's processes, marked by their environment (one_game).
mark="TIBBOLUMO_CASE=$run"
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to act as two users"; exit 77; }
stranger_place stranger-flock
chown "$user" "$place/cwd"
game_program="$place/app/$(basename "$program")"
as_user=(env "$mark" setpriv --reuid="$user" --regid="$user" --clear-groups env -C "$place/cwd")
mkdir -m 755 -p "$place/data/TibboLumo/tibbolumo"
chmod 755 "$place/data" "$place/data/TibboLumo"
chown -R "$user" "$place/data" "$place/run"
# Root's locks, each taken before its process says so.
holders=()
for folder in "$place/data/TibboLumo/tibbolumo" "$place/data/TibboLumo"; do
  rm -f "$work/locked"
  flock -x -n "$folder" -c "touch '$work/locked'; exec sleep 600" &
  holders+=($!)
  locked() { [ -e "$work/locked" ]; }
  wait_until "root's lock on $folder" locked
done
one_game "held by another user" "${as_user[@]}" XDG_RUNTIME_DIR="$place/run" XDG_DATA_HOME="$place/data" \
  HOME="$place/data"
[ "$(profile_fields "$place/data/TibboLumo/tibbolumo/profile.dat")" != none ] || fail "no whole profile saved"
# Root's locks go: each holder's sleep is ended, and the holder (flock) ends
# with its status.
for holder in "${holders[@]}"; do
  pkill -TERM -P "$holder"
  run_for_status wait "$holder"
  [ "$status" -eq 143 ] || fail "root's lock holder ended ($outcome), not by the SIGTERM the case sent"
done
