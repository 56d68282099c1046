# foreign_link: root's game whose data folder another user spoilt with a link of its own to a folder
# of root's (readable by all, holding a file others read) neither changes that folder (its mode, its
# contents) nor writes there, at whatever step of the way the link lies: the application's folder,
# the profile's folder, the data folder itself; one stderr line names the link, and the game plays
# on, saving nothing (only root can act as two users: else skipped, status 77)

[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to act as two users"; exit 77; }
stranger_place foreign-link
for step in application profile data; do
  rm -rf "$place/data" "$place/roots"
  mkdir -m 755 "$place/roots"
  echo "root's own" >"$place/roots/kept"
  chmod 644 "$place/roots/kept"
  mkdir -m 700 "$place/data"
  chown "$user" "$place/data"
  data="$place/data"
  case $step in
  application) link="$place/data/TibboLumo" ;;
  profile)
    mkdir -m 700 "$place/data/TibboLumo"
    chown "$user" "$place/data/TibboLumo"
    link="$place/data/TibboLumo/tibbolumo"
    ;;
  data) link="$place/data/share" data="$link" ;;
  esac
  ln -s "$place/roots" "$link"
  chown -h "$user" "$link"
  before="$(stat -c %a:%U "$place/roots") $(ls -A "$place/roots" | tr '\n' ' ')"
  run_for_status env XDG_DATA_HOME="$data" HOME="$place/data" XDG_RUNTIME_DIR="$run" VEXO_QUIT_AFTER_FRAMES=30 \
    timeout 180 "$program" 2>"$work/stderr"
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$step: $outcome"; }
  after="$(stat -c %a:%U "$place/roots") $(ls -A "$place/roots" | tr '\n' ' ')"
  [ "$after" = "$before" ] || { cat "$work/stderr" >&2; fail "$step: root's folder was $before, is $after"; }
  [ "$(cat "$place/roots/kept")" = "root's own" ] || fail "$step: root's file was changed"
  grep -q "is reached through $link, a link of another user: the game plays on a fresh profile, writes nothing there and saves no progress$" "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "$step: no line names the link"; }
done
