# root_beside_player: root's start on a player's data folder (XDG_DATA_HOME the player's, the runtime
# folder root's own), beside the player's running game, cannot lock the player's profile: it runs,
# says in one line that it has no instance lock and in one that it saves no progress, and leaves the
# player's profile as it is (the same file, the player's, its bytes); the player's game then saves
# it (only root can act as two users: else skipped, status 77)

mark="TIBBOLUMO_CASE=$run"
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to act as two users"; exit 77; }
stranger_place root-beside-player
chown "$user" "$place/cwd" "$place/run"
mkdir -m 700 "$place/data"
profile="$place/data/TibboLumo/tibbolumo/profile.dat"
write_profile "$profile" 3 1234
chown -R "$user" "$place/data"
game_program="$place/app/$(basename "$program")"
env "$mark" setpriv --reuid="$user" --regid="$user" --clear-groups env -C "$place/cwd" XDG_DATA_HOME="$place/data" \
  HOME="$place/data" XDG_RUNTIME_DIR="$place/run" "$game_program" 2>"$work/player.err" &
game=$!
shown() { [ "$(marked_windows | wc -l)" -ge 1 ]; }
wait_until "the player's window" shown
before="$(stat -c %i:%U "$profile") $(md5sum <"$profile")"
run_for_status env XDG_DATA_HOME="$place/data" HOME="$place/data" XDG_RUNTIME_DIR="$run" VEXO_QUIT_AFTER_FRAMES=30 \
  timeout 180 "$program" 2>"$work/root.err"
[ "$status" -eq 0 ] || { cat "$work/root.err" >&2; fail "root's start ended ($outcome)"; }
after="$(stat -c %i:%U "$profile") $(md5sum <"$profile")"
[ "$after" = "$before" ] || { cat "$work/root.err" >&2; fail "the player's profile was $before, is $after"; }
grep -q '^TibboLumo has no instance lock: .*: a second start will not be caught$' "$work/root.err" ||
  { cat "$work/root.err" >&2; fail "no line says that root's start has no instance lock"; }
grep -qxF "Profile $profile cannot be locked against another start of the game: the game plays on what it read of it, leaves the file as it is and saves no progress" "$work/root.err" ||
  { cat "$work/root.err" >&2; fail "no line says that root's start saves nothing"; }
kill -0 "$game" 2>/dev/null || { cat "$work/player.err" >&2; still_running "$game" "the player's game"; }
terminate "$game"
[ "$(stat -c %U "$profile")" != root ] || fail "the player's profile is root's"
[ "$(profile_fields "$profile")" != none ] || fail "the player's profile is not whole"
