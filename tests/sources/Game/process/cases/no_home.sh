# no_home: HOME and XDG_DATA_HOME unset, run by a user the password database does not know (only
# root can take one: else skipped, status 77): one stderr line says that the profile is not kept,
# the game runs and ends with 0, and nothing is written below / or the working folder

[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to run as a user the password database does not know"; exit 77; }
stranger_place no-home
chmod 700 "$place/run"
chown "$user" "$place/run" "$place/cwd"
at_root=$(ls -d /tibbolumo /TibboLumo 2>/dev/null || true)
run_for_status env -C "$place/cwd" -u HOME -u XDG_DATA_HOME -u VEXO_NO_DIALOGS VEXO_QUIT_AFTER_FRAMES=60 \
  XDG_RUNTIME_DIR="$place/run" timeout 180 setpriv --reuid="$user" --regid="$user" --clear-groups \
  "$place/app/$(basename "$program")" 2>"$work/stderr"
[ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$outcome"; }
[ "$(grep -c '^Profile not kept: no folder for the user.s data' "$work/stderr")" = 1 ] ||
  { cat "$work/stderr" >&2; fail "no single line saying that the profile is not kept"; }
! grep -q '^Profile not saved' "$work/stderr" || { cat "$work/stderr" >&2; fail "a save was tried"; }
[ "$(ls -d /tibbolumo /TibboLumo 2>/dev/null || true)" = "$at_root" ] || fail "a folder was made at the root"
[ -z "$(ls -A "$place/cwd")" ] || fail "something was written below the working folder: $(ls -A "$place/cwd")"
