# windows_folder_link: a game started with another user's home (as sudo without -H leaves it) and no
# XDG_RUNTIME_DIR, where that user made /tmp/vexo-windows-<uid> for the player and made her
# ~/.local/share a link of hers to a folder of the player's: the game makes nothing where the link
# leads (neither the folder of the published windows nor a lock), plays on, ends with 0, and its lines
# say that it saves no progress, naming the link, and that it has no instance lock, naming her home
# on the way to the folder of the windows (only root can act as two users: else skipped, status 77)

[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to act as two users"; exit 77; }
stranger_place windows-link-player
player=$user player_place=$place
stranger_place windows-link-her
her=$user her_place=$place
trap 'jobs -p | xargs -r kill -KILL 2>/dev/null || true; rm -rf "$player_place" "$her_place" "$run" "/tmp/vexo-windows-$player"' EXIT
chown "$player" "$player_place/cwd"
roots="$player_place/roots"
mkdir -m 755 "$roots"
echo "the player's own" >"$roots/kept"
chown -R "$player" "$roots"
home="$her_place/home"
mkdir -p -m 755 "$home/.local"
ln -s "$roots" "$home/.local/share"
chown -hR "$her" "$home"
rm -rf "/tmp/vexo-windows-$player"
mkdir -m 700 "/tmp/vexo-windows-$player"
chown "$her" "/tmp/vexo-windows-$player"
before="$(stat -c %a:%U "$roots") $(ls -A "$roots" | tr '\n' ' ') / $(ls -A "/tmp/vexo-windows-$player" | tr '\n' ' ')"
run_for_status env -C "$player_place/cwd" -u XDG_RUNTIME_DIR -u XDG_DATA_HOME -u VEXO_NO_DIALOGS HOME="$home" \
  VEXO_QUIT_AFTER_FRAMES=30 timeout 180 setpriv --reuid="$player" --regid="$player" --clear-groups \
  "$player_place/app/$(basename "$program")" 2>"$work/stderr"
[ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
after="$(stat -c %a:%U "$roots") $(ls -A "$roots" | tr '\n' ' ') / $(ls -A "/tmp/vexo-windows-$player" | tr '\n' ' ')"
[ "$after" = "$before" ] || { cat "$work/stderr" >&2; fail "the player's folder and hers were $before, are $after"; }
grep -qxF "Profile $home/.local/share/TibboLumo/tibbolumo/profile.dat is reached through $home/.local/share, a link of another user: the game plays on a fresh profile, writes nothing there and saves no progress" "$work/stderr" ||
  { cat "$work/stderr" >&2; fail "no line says that the profile is reached through her link"; }
grep -q "^TibboLumo has no instance lock: no folder private to the user (/tmp/vexo-windows-$player: it belongs to another user; $home/.local/share/vexo-windows-[^:]*: it is reached through $home, which another user may change): a second start will not be caught$" "$work/stderr" ||
  { cat "$work/stderr" >&2; fail "no line says that the game has no instance lock, and why"; }
