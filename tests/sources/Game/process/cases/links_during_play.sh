# links_during_play: root's running game whose way to its data another user turns, once its window is
# up, to a folder of root's through a link of theirs: the data folder itself (root's, in a folder of
# hers), or the application's folder in root's data folder that anyone may write to (0777); the
# game moves nothing there: root's folder keeps its mode and what it holds while the game runs on and
# after its SIGTERM (status 0); one line says that the game saves no progress from then on, and the
# save at its end says why it saves nothing (only root can act as two users: else skipped, status 77)

mark="TIBBOLUMO_CASE=$run"
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to act as two users"; exit 77; }
stranger_place links-during-play
as_her=(setpriv --reuid="$user" --regid="$user" --clear-groups)
for step in data application; do
  rm -rf "$place/her" "$place/open" "$place/roots"
  mkdir -m 755 "$place/roots"
  echo "root's own" >"$place/roots/kept"
  chmod 644 "$place/roots/kept"
  mkdir -m 755 "$place/her"
  chown "$user" "$place/her"
  case $step in
  data)
    data="$place/her/rootdata"
    mkdir -m 700 "$data"
    turned="$data"
    ;;
  application)
    data="$place/open"
    mkdir "$data"
    chmod 777 "$data"
    turned="$data/TibboLumo"
    ;;
  esac
  lock="$data/TibboLumo/tibbolumo/TibboLumo.lock"
  env "$mark" XDG_DATA_HOME="$data" HOME="$place/her" "$program" 2>"$work/game.err" &
  game=$!
  shown() { [ "$(marked_windows | wc -l)" -ge 1 ]; }
  wait_until "$step: the game's window" shown
  noted() { [ "$(head -n 1 "$lock" 2>/dev/null)" = "process $game" ]; }
  wait_until "$step: the game's note" noted
  before="$(stat -c %a:%U "$place/roots") $(ls -A "$place/roots" | tr '\n' ' ')"
  "${as_her[@]}" ln -s "$place/roots" "$turned.link" || fail "$step: she could not make her link"
  first=$turned second=$turned.link
  exchange "${as_her[@]}" || fail "$step: she could not put her link in the place of $turned"
  roots_now() { echo "$(stat -c %a:%U "$place/roots") $(ls -A "$place/roots" | tr '\n' ' ')"; }
  said_or_changed() {
    grep -q "this game saves no progress from now on$" "$work/game.err" || [ "$(roots_now)" != "$before" ]
  }
  wait_until "$step: the game to see the link" said_or_changed
  [ "$(roots_now)" = "$before" ] || { cat "$work/game.err" >&2; fail "$step: root's folder was $before, is $(roots_now)"; }
  grep -q "^The folder $data/TibboLumo/tibbolumo of the game's data was removed or moved away while the game ran, and its path is reached through $turned, a link of another user now: this game saves no progress from now on$" "$work/game.err" ||
    { cat "$work/game.err" >&2; fail "$step: no line names the link"; }
  kill -0 "$game" 2>/dev/null || { cat "$work/game.err" >&2; fail "$step: the game ended"; }
  terminate "$game"
  [ "$(roots_now)" = "$before" ] || { cat "$work/game.err" >&2; fail "$step: root's folder was $before, is $(roots_now) after the end"; }
  [ "$(cat "$place/roots/kept")" = "root's own" ] || fail "$step: root's file was changed"
  grep -q "^Profile not saved to $data/TibboLumo/tibbolumo/profile.dat: its folder .* was removed or moved away while the game ran, and its path is reached through $turned, a link of another user now$" "$work/game.err" ||
    { cat "$work/game.err" >&2; fail "$step: the end's save did not say why it saved nothing"; }
done
