# lock_strangers: as lock_places, where another user spoils the folder of the published windows (only root
# can act as two users: else skipped, status 77): XDG_RUNTIME_DIR unset and /tmp/vexo-windows-<uid>
# made by another user, $XDG_RUNTIME_DIR/vexo-windows made by another user, XDG_RUNTIME_DIR on a
# read-only tmpfs; where no place of the user's own is left at all (no data folder either), one
# stderr line says that a second start will not be caught
# ctest: RESOURCE_LOCK stranger_tmp_folder

# The case's processes, marked by their environment (one_game).
mark="TIBBOLUMO_CASE=$run"
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to act as two users"; exit 77; }
stranger_place lock-strangers
trap 'jobs -p | xargs -r kill -KILL 2>/dev/null || true; umount "$place/ro" 2>/dev/null || true
  rm -rf "$place" "$run" "/tmp/vexo-windows-$user"' EXIT
chown "$user" "$place/cwd"
game_program="$place/app/$(basename "$program")"
# A command, not a function: the program runs in the process started.
as_user=(env "$mark" setpriv --reuid="$user" --regid="$user" --clear-groups env -C "$place/cwd")
for spoilt in tmp_folder runtime_folder read_only; do
  rm -rf "$place/data" "$place/run" "/tmp/vexo-windows-$user"
  mkdir -m 700 "$place/data" "$place/run"
  chown "$user" "$place/data" "$place/run"
  runtime="XDG_RUNTIME_DIR=$place/run"
  case $spoilt in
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
done
# No place of the user's own: no data folder (HOME unset, and a user the
# password database does not know), and the folder in /tmp another
# user's. The game runs, and says that it has no lock.
rm -rf "$place/data" "/tmp/vexo-windows-$user"
mkdir -m 700 "/tmp/vexo-windows-$user"
run_for_status "${as_user[@]}" -u XDG_RUNTIME_DIR -u VEXO_NO_DIALOGS -u XDG_DATA_HOME -u HOME \
  VEXO_QUIT_AFTER_FRAMES=30 timeout 180 "$game_program" 2>"$work/stderr"
[ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "without a lock: exit status $status"; }
[ "$(grep -c '^TibboLumo has no instance lock: .*/tmp/vexo-windows-'"$user"': it belongs to another user.*: a second start will not be caught$' "$work/stderr")" = 1 ] ||
  { cat "$work/stderr" >&2; fail "no single line says that a second start will not be caught"; }
