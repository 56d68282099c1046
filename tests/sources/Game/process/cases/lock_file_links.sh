# lock_file_links: a file of the player's put in the place of TibboLumo.lock under a second name (a
# hard link) in the folder where the player's linked profile lies, a folder the player shares with a
# group (2775): by another member of the group (the file 0664), by root (the file 0600, as where
# fs.protected_hardlinks=0 lets anyone link it), and, for root's game, root's own file in root's
# folder: the next game runs and ends with 0, its profile saved, and the file keeps its bytes and
# loses its second name; the lock file is one of the game's own. So too where the member makes a
# file that everyone may write to (0666) under the lock file's name, holding what a note holds: the
# member's file keeps its bytes and the lock file is a file of the player's (only root can act as
# two users: else skipped, status 77)

[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to act as two users"; exit 77; }
stranger_place lock-file-links-player
player=$user player_place=$place
stranger_place lock-file-links-member
member=$user member_place=$place
trap 'jobs -p | xargs -r kill -KILL 2>/dev/null || true; rm -rf "$player_place" "$member_place" "$run"' EXIT
chown "$player" "$player_place/cwd" "$player_place/run"
chmod 700 "$player_place/run"
# The member shares the player's group.
as_member=(setpriv --reuid="$member" --regid="$member" --groups="$player")
for who in member root roots_own members_own; do
  rm -rf "$player_place/data" "$player_place/shared"
  shared="$player_place/shared"
  data="$player_place/data"
  mkdir -p -m 700 "$data/TibboLumo/tibbolumo"
  mkdir "$shared"
  write_profile "$shared/profile.dat" 3 100
  printf "the player's notes\n" >"$shared/notes.txt"
  ln -s "$shared/profile.dat" "$data/TibboLumo/tibbolumo/profile.dat"
  if [ $who = roots_own ]; then
    # Root's game, root's folder and files.
    chmod 755 "$shared"
    chmod 600 "$shared/notes.txt" "$shared/profile.dat"
    game=(env XDG_DATA_HOME="$data" HOME="$data" XDG_RUNTIME_DIR="$run" "$program")
  else
    # The player's folder, shared with the player's group, and the player's
    # files in it.
    chown -R "$player:$player" "$data" "$shared"
    chown -h "$player:$player" "$data/TibboLumo/tibbolumo/profile.dat"
    chmod 2775 "$shared"
    chmod 660 "$shared/profile.dat"
    if [ $who = member ]; then chmod 664 "$shared/notes.txt"; else chmod 600 "$shared/notes.txt"; fi
    game=(setpriv --reuid="$player" --regid="$player" --clear-groups env -C "$player_place/cwd" XDG_DATA_HOME="$data"
      HOME="$data" XDG_RUNTIME_DIR="$player_place/run" "$player_place/app/$(basename "$program")")
  fi
  # A first game leaves its lock file there, as the player's games do.
  run_for_status env VEXO_QUIT_AFTER_FRAMES=30 timeout 180 "${game[@]}" 2>"$work/first.err"
  [ "$status" -eq 0 ] || { cat "$work/first.err" >&2; fail "$who: the first game ended ($outcome)"; }
  # The notes under the lock file's name, as a second name.
  case $who in
  member)
    "${as_member[@]}" sh -c "rm -f '$shared/TibboLumo.lock' && ln '$shared/notes.txt' '$shared/TibboLumo.lock'" ||
      fail "the member could not link the notes"
    ;;
  members_own)
    # The member's own file, one name, a note's first line in it; held open
    # here to read it whatever becomes of its name.
    "${as_member[@]}" sh -c "rm -f '$shared/TibboLumo.lock' && printf 'process 1\\nend\\n' >'$shared/TibboLumo.lock' &&
      chmod 666 '$shared/TibboLumo.lock'" || fail "the member could not make the file"
    exec {members}<"$shared/TibboLumo.lock"
    members_before="$(stat -L -c %i "/proc/self/fd/$members") $(md5sum <"/proc/self/fd/$members")"
    ;;
  *) rm -f "$shared/TibboLumo.lock" && ln "$shared/notes.txt" "$shared/TibboLumo.lock" ;;
  esac
  before="$(stat -c %i "$shared/notes.txt") $(md5sum <"$shared/notes.txt")"
  run_for_status env VEXO_QUIT_AFTER_FRAMES=30 timeout 180 "${game[@]}" 2>"$work/game.err"
  [ "$status" -eq 0 ] || { cat "$work/game.err" >&2; fail "$who: the game ended ($outcome)"; }
  after="$(stat -c %i "$shared/notes.txt") $(md5sum <"$shared/notes.txt")"
  [ "$after" = "$before" ] ||
    { cat "$work/game.err" >&2; fail "$who: the notes were written: $(od -c "$shared/notes.txt" | head -n 3)"; }
  [ "$(stat -c %h "$shared/notes.txt")" = 1 ] || fail "$who: the notes keep their second name"
  [ -f "$shared/TibboLumo.lock" ] && [ ! -L "$shared/TibboLumo.lock" ] &&
    [ "$(stat -c %i "$shared/TibboLumo.lock")" != "$(stat -c %i "$shared/notes.txt")" ] ||
    fail "$who: no lock file of the game's own"
  if [ $who = members_own ]; then
    members_after="$(stat -L -c %i "/proc/self/fd/$members") $(md5sum <"/proc/self/fd/$members")"
    [ "$members_after" = "$members_before" ] ||
      { cat "$work/game.err" >&2; fail "$who: the member's file was written: $(od -c <"/proc/self/fd/$members" | head -n 3)"; }
    [ "$(stat -c '%u %h' "$shared/TibboLumo.lock")" = "$player 1" ] &&
      [ "$(stat -c %i "$shared/TibboLumo.lock")" != "${members_before%% *}" ] ||
      fail "$who: the lock file is $(stat -c '%u %h' "$shared/TibboLumo.lock"), not a file of the player's own"
    exec {members}<&-
  fi
  read -r version seconds <<<"$(profile_fields "$shared/profile.dat")"
  [ "$version" = 3 ] && [ "$seconds" -ge 100 ] || fail "$who: the profile was not saved whole ($version $seconds)"
done
