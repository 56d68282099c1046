# lock_strangers: as lock_places, where another user spoils the folder of the published windows (only root
# can act as two users: else skipped, status 77): XDG_RUNTIME_DIR unset and /tmp/vexo-windows-<uid>
# made by another user, $XDG_RUNTIME_DIR/vexo-windows made by another user, XDG_RUNTIME_DIR on a
# read-only tmpfs; and where the application's folder in the data folder is another user's that
# everyone may write to (1777), or the user's own link to one, with the second start's
# XDG_RUNTIME_DIR another one: the lock lies beside the profile; where no place of the user's own
# is left at all (no data folder either), or the application's folder is another user's that the
# user may not write to, one stderr line says why (the folder refused) and that a second start
# will not be caught

# The case's processes, marked by their environment (one_game).
mark="TIBBOLUMO_CASE=$run"
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to act as two users"; exit 77; }
stranger_place lock-strangers
trap 'end_jobs "$?"; umount "$place/ro" 2>/dev/null || true
  rm -rf "$place" "$run" "/tmp/vexo-windows-$user"' EXIT
chown "$user" "$place/cwd"
game_program="$place/app/$(basename "$program")"
# A command, not a function: the program runs in the process started.
as_user=(env "$mark" setpriv --reuid="$user" --regid="$user" --clear-groups env -C "$place/cwd")
for spoilt in tmp_folder runtime_folder read_only others_folder others_link; do
  rm -rf "$place/data" "$place/run" "$place/run2" "$place/shared" "/tmp/vexo-windows-$user"
  mkdir -m 700 "$place/data" "$place/run" "$place/run2"
  chown "$user" "$place/data" "$place/run" "$place/run2"
  runtime="XDG_RUNTIME_DIR=$place/run"
  unset second_env
  case $spoilt in
  others_folder | others_link)
    # The application's folder in the data folder another user's (root's)
    # that everyone may write to, or the user's own link to one; the second
    # start with a runtime folder of its own. The profile lies there all the
    # same: so does the lock, or two games share the profile.
    mkdir -m 1777 "$place/shared"
    chmod 1777 "$place/shared"
    if [ $spoilt = others_folder ]; then
      mv "$place/shared" "$place/data/TibboLumo"
    else
      ln -s "$place/shared" "$place/data/TibboLumo"
      chown -h "$user" "$place/data/TibboLumo"
    fi
    second_env=(XDG_RUNTIME_DIR="$place/run2")
    ;;
  tmp_folder)
    # Made by root beforehand: another user's, private to it.
    mkdir -m 700 "/tmp/vexo-windows-$user"
    runtime="-u XDG_RUNTIME_DIR"
    ;;
  runtime_folder) mkdir -m 700 "$place/run/vexo-windows" ;;
  read_only)
    mkdir "$place/ro"
    mount -t tmpfs -o ro,mode=700,uid="$user" tibbolumo-ro "$place/ro" ||
      { echo "skipped: no tmpfs may be mounted here"; exit 77; }
    runtime="XDG_RUNTIME_DIR=$place/ro"
    ;;
  esac
  # shellcheck disable=SC2086
  one_game "$spoilt" "${as_user[@]}" $runtime XDG_DATA_HOME="$place/data" HOME="$place/data"
  [ "$spoilt" != read_only ] || umount "$place/ro"
  case $spoilt in
  others_folder | others_link)
    [ -f "$place/data/TibboLumo/tibbolumo/profile.dat" ] || fail "$spoilt: no profile saved"
    [ -f "$place/data/TibboLumo/tibbolumo/TibboLumo.lock" ] || fail "$spoilt: no lock beside the profile"
    ;;
  esac
done
# No place of the user's own: no data folder (HOME unset, and a user the
# password database does not know), and the folder in /tmp another
# user's. The game runs, and says that it has no lock.
rm -rf "$place/data" "/tmp/vexo-windows-$user"
mkdir -m 700 "/tmp/vexo-windows-$user"
run_for_status "${as_user[@]}" -u XDG_RUNTIME_DIR -u VEXO_NO_DIALOGS -u XDG_DATA_HOME -u HOME \
  VEXO_QUIT_AFTER_FRAMES=30 timeout 180 "$game_program" 2>"$work/stderr"
[ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "without a lock: $outcome"; }
[ "$(grep -c '^TibboLumo has no instance lock: .*/tmp/vexo-windows-'"$user"': it belongs to another user.*: a second start will not be caught$' "$work/stderr")" = 1 ] ||
  { cat "$work/stderr" >&2; fail "no single line says that a second start will not be caught"; }
# The application's folder another user's, closed to the user: the
# profile's folder in it cannot be made to hold the lock, and the line names
# it (the profile cannot be saved either: said, and status 4).
rm -rf "$place/data"
mkdir -m 700 "$place/data"
chown "$user" "$place/data"
mkdir -m 755 "$place/data/TibboLumo"
run_for_status "${as_user[@]}" -u VEXO_NO_DIALOGS XDG_RUNTIME_DIR="$place/run" XDG_DATA_HOME="$place/data" \
  HOME="$place/data" VEXO_QUIT_AFTER_FRAMES=30 timeout 180 "$game_program" 2>"$work/stderr"
[ "$status" -eq 4 ] || { cat "$work/stderr" >&2; fail "another user's application folder: $outcome"; }
[ "$(grep -cxF "TibboLumo has no instance lock: no folder of the user's own where the data it guards lies ($place/data/TibboLumo/tibbolumo: Permission denied): a second start will not be caught" "$work/stderr")" = 1 ] ||
  { cat "$work/stderr" >&2; fail "another user's application folder: no single line names it"; }
