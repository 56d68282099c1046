# swapped_during_play: a player's data folder that anyone may write to (root's, 0777, no sticky bit);
# while the player's game runs, another user moves its application's folder away and puts one of hers
# in its place, open to all, with a profile of hers that anyone may write: the game says at once that
# it saves no progress from then on, ends with 0 on SIGTERM saying why it saved nothing, and her
# folder keeps her profile as it was and nothing else; a start on that layout says so from the start
# and writes nothing there either (only root can act as three users: else skipped, status 77)

mark="TIBBOLUMO_CASE=$run"
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to act as three users"; exit 77; }
stranger_place swapped-player
player=$user player_place=$place
stranger_place swapped-her
her=$user her_place=$place
trap 'jobs -p | xargs -r kill -KILL 2>/dev/null || true; rm -rf "$player_place" "$her_place" "$run"' EXIT
chown "$player" "$player_place/cwd" "$player_place/run"
game_program="$player_place/app/$(basename "$program")"
open="$player_place/open"
mkdir "$open"
chmod 777 "$open"
as_player=(env "$mark" setpriv --reuid="$player" --regid="$player" --clear-groups env -C "$player_place/cwd"
  XDG_DATA_HOME="$open" HOME="$open" XDG_RUNTIME_DIR="$player_place/run")
as_her=(setpriv --reuid="$her" --regid="$her" --clear-groups)
profile="$open/TibboLumo/tibbolumo/profile.dat"
# Her folder, open to all, and her profile in it, beside the application's
# folder (to be put in its place).
plant_hers() {
  "${as_her[@]}" sh -c "umask 0; mkdir -p '$open/hers/tibbolumo' && printf 'hers' >'$open/hers/tibbolumo/profile.dat'" ||
    fail "she could not make her folder"
}
hers_now() { echo "$(stat -c '%U %a' "$profile") $(cat "$profile") $(ls -A "$open/TibboLumo/tibbolumo" | tr '\n' ' ')"; }

"${as_player[@]}" "$game_program" 2>"$work/game.err" &
game=$!
shown() { [ "$(marked_windows | wc -l)" -ge 1 ]; }
wait_until "the game's window" shown
noted() { [ "$(head -n 1 "$open/TibboLumo/tibbolumo/TibboLumo.lock" 2>/dev/null)" = "process $game" ]; }
wait_until "the game's note" noted
plant_hers
first=$open/TibboLumo second=$open/hers
exchange "${as_her[@]}" || fail "she could not put her folder in the place of the application's folder"
before=$(hers_now)
said() { grep -q "this game saves no progress from now on$" "$work/game.err"; }
wait_until "the game to see her folder" said
grep -q "^The folder $open/TibboLumo/tibbolumo of the game's data was removed or moved away while the game ran, and its path lies in $open/TibboLumo, a folder of another user now: this game saves no progress from now on$" "$work/game.err" ||
  { cat "$work/game.err" >&2; fail "no line names her folder"; }
terminate "$game"
[ "$(hers_now)" = "$before" ] || { cat "$work/game.err" >&2; fail "her folder was: $before; is: $(hers_now)"; }
grep -q "^Profile not saved to $profile: its folder .* was removed or moved away while the game ran, and its path lies in $open/TibboLumo, a folder of another user now$" "$work/game.err" ||
  { cat "$work/game.err" >&2; fail "the end's save did not say why it saved nothing"; }

# The same layout before the start.
run_for_status "${as_player[@]}" VEXO_QUIT_AFTER_FRAMES=30 timeout 180 "$game_program" 2>"$work/start.err"
[ "$status" -eq 0 ] || { cat "$work/start.err" >&2; fail "a start on her folder: exit status $status"; }
[ "$(hers_now)" = "$before" ] || { cat "$work/start.err" >&2; fail "a start on her folder changed it: $(hers_now)"; }
grep -q "^TibboLumo has no instance lock: .*$open/TibboLumo, a folder of another user.*: a second start will not be caught$" "$work/start.err" &&
  grep -q "^Profile $profile .* and saves no progress$" "$work/start.err" ||
  { cat "$work/start.err" >&2; fail "a start on her folder did not say that it saves nothing"; }
