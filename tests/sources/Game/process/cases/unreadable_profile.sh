# unreadable_profile: a profile of root's, 0600, in the data folder of the user who runs the game
# (only root can make one: else skipped, status 77): one stderr line says so, the game runs and ends
# with 0, and the file stays as it was

[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to leave a profile of root's in another user's folder"; exit 77; }
stranger_place unreadable
mkdir -p "$place/data/TibboLumo/tibbolumo"
chmod 700 "$place/run"
chown -R "$user:$user" "$place/run" "$place/cwd" "$place/data"
# What a run under sudo leaves: root's, readable by root only.
kept="$place/data/TibboLumo/tibbolumo/profile.dat"
printf 'a profile of a run under sudo' >"$kept"
chown root:root "$kept"
chmod 600 "$kept"
run_for_status env -C "$place/cwd" -u VEXO_NO_DIALOGS VEXO_QUIT_AFTER_FRAMES=60 XDG_RUNTIME_DIR="$place/run" \
  XDG_DATA_HOME="$place/data" timeout 180 setpriv --reuid="$user" --regid="$user" --clear-groups \
  "$place/app/$(basename "$program")" 2>"$work/stderr"
[ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$outcome"; }
[ "$(grep -c "^Profile $kept cannot be read (Permission denied): the game plays on a fresh profile" "$work/stderr")" = 1 ] ||
  { cat "$work/stderr" >&2; fail "no single line saying that the profile cannot be read"; }
! grep -q '^Profile not saved' "$work/stderr" || { cat "$work/stderr" >&2; fail "a save was tried"; }
[ "$(cat "$kept")" = 'a profile of a run under sudo' ] || fail "the profile was written"
[ "$(stat -c '%u %a' "$kept")" = "0 600" ] || fail "the profile is now $(stat -c '%U %a' "$kept")"
# Beside it only the instance lock's file, which lies in the profile's folder.
[ "$(ls -A "$(dirname "$kept")" | tr '\n' ' ')" = "TibboLumo.lock profile.dat " ] ||
  fail "beside the profile: $(ls -A "$(dirname "$kept")")"
