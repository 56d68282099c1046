# family_folder: one profile, one game, where the profile lies in a folder of another user that the
# player's group may write to (2775, a family's), reached from two data folders of the player's
# through the player's links, each start with a runtime folder of its own: while a game runs, a later
# start by the other data folder raises it and ends with 0 and nothing on stderr within 15 s, no
# second window; the game then ends with 0, its profile saved whole there, the folder's mode and the
# file's mode and group as they were, nothing but the file and its lock file left there. As a user
# the permissions hold for (a user the password database does not know, in a folder of root's) and
# as root (in a folder of that user's); only root can act as two users: else skipped, status 77

[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to act as two users"; exit 77; }
mark="TIBBOLUMO_CASE=$run"
stranger_place family-folder
trap 'end_jobs "$?"; rm -rf "$place" "$run"' EXIT
chown "$user" "$place/cwd"
for player in user root; do
  rm -rf "$place/family" "$place/a" "$place/b" "$place/run"
  family="$place/family"
  mkdir -m 700 "$family" "$place/a" "$place/b" "$place/run"
  mkdir -m 700 "$place/run/a" "$place/run/b"
  write_profile "$family/mine.dat" 3 100
  for home in a b; do
    mkdir -p "$place/$home/TibboLumo/tibbolumo"
    ln -s "$family/mine.dat" "$place/$home/TibboLumo/tibbolumo/profile.dat"
  done
  if [ $player = user ]; then
    # Root's family folder, the player's group's to write; the player's
    # file, links and folders.
    chown "0:$user" "$family"
    chown -R "$user:$user" "$family/mine.dat" "$place/a" "$place/b" "$place/run"
    chown -h "$user:$user" "$place/a/TibboLumo/tibbolumo/profile.dat" "$place/b/TibboLumo/tibbolumo/profile.dat"
    group=$user
    program="$place/app/$(basename "$program")"
    as_player=(setpriv --reuid="$user" --regid="$user" --clear-groups env -C "$place/cwd")
  else
    # The other user's family folder, root's group's to write; root's file.
    chown "$user:0" "$family"
    group=0
    as_player=(env)
  fi
  chmod 2775 "$family"
  chmod 660 "$family/mine.dat"
  env "$mark" XDG_DATA_HOME="$place/a" HOME="$place/a" XDG_RUNTIME_DIR="$place/run/a" "${as_player[@]}" "$program" \
    2>"$work/first.err" &
  game=$!
  shown() { [ "$(marked_windows | wc -l)" -ge 1 ]; }
  wait_until "$player: the game's window" shown
  later_start_raises "$player, by the other data folder" XDG_DATA_HOME="$place/b" HOME="$place/b" \
    XDG_RUNTIME_DIR="$place/run/b" "${as_player[@]}"
  kill -0 "$game" 2>/dev/null || { cat "$work/first.err" >&2; still_running "$game" "$player: the game"; }
  terminate "$game"
  read -r version seconds <<<"$(profile_fields "$family/mine.dat")"
  [ "$version" = 3 ] && [ "$seconds" -ge 100 ] ||
    { cat "$work/first.err" >&2; fail "$player: the profile was not saved whole ($version $seconds)"; }
  [ "$(stat -c %a "$family")" = 2775 ] || fail "$player: the family folder is $(stat -c %a "$family") now"
  [ "$(stat -c '%a %g' "$family/mine.dat")" = "660 $group" ] ||
    fail "$player: the profile is $(stat -c '%a %g' "$family/mine.dat") now, not 660 $group"
  [ "$(ls -A "$family" | tr '\n' ' ')" = "TibboLumo-mine.dat.lock mine.dat " ] ||
    fail "$player: the family folder holds $(ls -A "$family" | tr '\n' ' ')"
done
