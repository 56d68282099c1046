# foreign_link_profiles: two profiles, each reached through another user's link (a start with
# another user's home, whose ~/.local/share is that user's link: the game saves nothing there), run a
# game each, side by side, with one runtime folder: the second start neither raises the first nor
# ends; both games end with 0 on SIGTERM, having made nothing where the links lead. Root as the
# player, the homes a user's the password database does not know; and such a user as the player,
# the homes a second one's (only root can act as two users: else skipped, status 77)

[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to act as two users"; exit 77; }
stranger_place foreign-link-player
player=$user player_place=$place
stranger_place foreign-link-owner
owner=$user owner_place=$place
trap 'jobs -p | xargs -r kill -KILL 2>/dev/null || true; rm -rf "$player_place" "$owner_place" "$run"' EXIT
chown "$player" "$player_place/cwd"
# The window of the game marked with the letter given ("" while it has none).
window_of() { mark="TIBBOLUMO_GAME=$1" marked_windows | head -n 1; }
for plays in root user; do
  if [ $plays = root ]; then
    homes_owner=$player
    as_player=(env)
    game_program=$program
    runtime=$run/root
  else
    homes_owner=$owner
    as_player=(setpriv --reuid="$player" --regid="$player" --clear-groups env -C "$player_place/cwd")
    game_program="$player_place/app/$(basename "$program")"
    runtime=$player_place/run/user
  fi
  rm -rf "$owner_place/homes" "$runtime"
  mkdir -m 700 "$runtime"
  [ $plays = root ] || chown "$player" "$runtime"
  for letter in a b; do
    # The home's owner's folder that its link leads to, and the home.
    mkdir -p -m 755 "$owner_place/homes/$letter/.local" "$owner_place/homes/kept-$letter"
    ln -s "$owner_place/homes/kept-$letter" "$owner_place/homes/$letter/.local/share"
  done
  chmod 755 "$owner_place/homes"
  chown -hR "$homes_owner" "$owner_place/homes"
  before=$(find "$owner_place/homes" -printf '%p %m %u\n' | sort)
  games=()
  for letter in a b; do
    env -u XDG_DATA_HOME TIBBOLUMO_GAME=$letter HOME="$owner_place/homes/$letter" XDG_RUNTIME_DIR="$runtime" \
      "${as_player[@]}" "$game_program" 2>"$work/$letter.err" &
    games+=($!)
    shown() {
      kill -0 "${games[-1]}" 2>/dev/null || { cat "$work/$letter.err" >&2; fail "$plays: the game on $letter ended"; }
      [ -n "$(window_of $letter)" ]
    }
    wait_until "$plays: the window of the game on $letter" shown
  done
  [ -n "$(window_of a)" ] || fail "$plays: the game on a has no window"
  for game in "${games[@]}"; do
    still_running "$game" "$plays: a game"
    terminate "$game"
  done
  after=$(find "$owner_place/homes" -printf '%p %m %u\n' | sort)
  [ "$after" = "$before" ] || fail "$plays: the homes were: $before; are: $after"
done
