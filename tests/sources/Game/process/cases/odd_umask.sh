# odd_umask: a start under umask 0277, then 0777, each followed by a start under 0022: every start
# runs, holds its lock, publishes its window and saves (where 0277 spoilt every later save, and 0777
# every later lock and profile); what they made is usable by its owner; folders of the game left 000
# and a lock file left 0400 by an earlier start are mended (the lock file kept); a data folder the
# user may not enter is told as such, never as a profile that cannot be read. As a user the
# permissions hold for (as root, one the password database does not know)

# One start under an odd umask (0277, then 0777), then a start under 0022:
# each runs, keeps its instance lock and publishes its window, and saves
# its profile; what they made is usable by its owner. Then what an earlier
# start left unusable (its folders 000, the lock file 0400) is mended by
# the next, where it is the game's own; the user's data folder itself is
# not the game's: a start that may not enter it says so, truly. As a user
# the permissions hold for (as root, a user the password database does
# not know).
if [ "$(id -u)" -eq 0 ]; then
  stranger_place odd-umask
  trap 'end_jobs "$?"; rm -rf "$place" "$run" "/tmp/vexo-windows-$user"' EXIT
  chown "$user" "$place/cwd" "$place/run"
  chmod 700 "$place/run"
  data="$place/data" runtime="$place/run" cwd="$place/cwd" game="$place/app/$(basename "$program")"
  as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups)
  tmp_windows="/tmp/vexo-windows-$user"
else
  data="$work/data" runtime="$run" cwd="$work/cwd" game="$program" as_user=() tmp_windows=""
fi
umask_game() (
  umask "$1" && cd "$cwd" && exec env -u VEXO_NO_DIALOGS VEXO_QUIT_AFTER_FRAMES=40 XDG_DATA_HOME="$data" \
    XDG_RUNTIME_DIR="$runtime" timeout 180 "${as_user[@]}" "$game" -nofullscreen
)
umask_start() {
  local label=$1 mask=$2 status
  run_for_status umask_game "$mask" 2>"$work/stderr"
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$label: $outcome"; }
}
# No line of a profile not read or saved, a lock not had, a window not
# published.
umask_quiet() {
  ! grep -E '^Profile |has no instance lock|could not be published' "$work/stderr" >&2 ||
    fail "$1: the lines above"
}
umask_usable() {
  local unusable places=("$data" "$runtime")
  [ -z "$tmp_windows" ] || [ ! -e "$tmp_windows" ] || places+=("$tmp_windows")
  unusable=$(find "${places[@]}" -user "$(stat -c %u "$cwd")" \( -type d ! -perm -700 -o -type f ! -perm -600 \) \
    -printf '%m %p\n' 2>&1) || fail "$1: $unusable"
  [ -z "$unusable" ] || fail "$1: not usable by their owner: $unusable"
}
own() { [ "${#as_user[@]}" -eq 0 ] || chown -R "$user" "$@"; }
for mask in 0277 0777; do
  rm -rf "$data" "$runtime/vexo-windows" ${tmp_windows:+"$tmp_windows"}
  mkdir -p "$data" && own "$data"
  umask_start "umask $mask" "$mask"
  umask_quiet "umask $mask"
  umask_usable "umask $mask"
  [ "$(profile_fields "$data/TibboLumo/tibbolumo/profile.dat")" != none ] || fail "umask $mask: no profile saved"
  write_profile "$data/TibboLumo/tibbolumo/profile.dat" 2 7000
  own "$data"
  umask_start "umask 0022 after $mask" 0022
  umask_quiet "umask 0022 after $mask"
  read -r version seconds <<<"$(profile_fields "$data/TibboLumo/tibbolumo/profile.dat")"
  [ "$version" = 3 ] && [ "$seconds" -ge 7000 ] || fail "umask 0022 after $mask: the profile was not read and saved"
done
# Left unusable by an earlier start (the folders of an older game made
# under umask 0777, a lock file of umask 0277).
write_profile "$data/TibboLumo/tibbolumo/profile.dat" 2 8000
mkdir -p "$runtime/vexo-windows" ${tmp_windows:+"$tmp_windows"}
own "$data" "$runtime/vexo-windows" ${tmp_windows:+"$tmp_windows"}
chmod 400 "$data/TibboLumo/tibbolumo/TibboLumo.lock"
lock_file=$(stat -c %i "$data/TibboLumo/tibbolumo/TibboLumo.lock")
chmod 000 "$data/TibboLumo/tibbolumo" "$data/TibboLumo" "$runtime/vexo-windows" ${tmp_windows:+"$tmp_windows"}
umask_start "left unusable" 0022
umask_quiet "left unusable"
read -r version seconds <<<"$(profile_fields "$data/TibboLumo/tibbolumo/profile.dat")"
[ "$version" = 3 ] && [ "$seconds" -ge 8000 ] || fail "left unusable: the profile was not read and saved"
for folder in "$data/TibboLumo" "$data/TibboLumo/tibbolumo" "$runtime/vexo-windows"; do
  [ "$(stat -c %a "$folder")" = 700 ] || fail "left unusable: $folder is $(stat -c %a "$folder")"
done
[ "$(stat -c '%i %a' "$data/TibboLumo/tibbolumo/TibboLumo.lock")" = "$lock_file 600" ] ||
  fail "left unusable: the lock file was replaced, or not mended"
# The user's data folder, not the game's: told, never taken for a file
# that cannot be read.
chmod 000 "$data"
umask_start "a data folder not to be entered" 0022
left=$(stat -c %a "$data")
chmod 700 "$data"
[ "$left" = 0 ] || fail "the data folder was made $left"
grep -qxF "Profile $data/TibboLumo/tibbolumo/profile.dat cannot be reached: the folder $data may not be entered (Permission denied): the game plays on a fresh profile, writes nothing there and saves no progress" "$work/stderr" ||
  { cat "$work/stderr" >&2; fail "a data folder not to be entered: no line says so"; }
