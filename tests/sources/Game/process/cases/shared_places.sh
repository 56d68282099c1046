# shared_places: profile.dat a link of the user's own to a file of theirs in a folder they share with
# a group (2775): the game saves through the link and leaves that folder's mode, and the file's mode
# and group, as they are; and a user the password database does not know, with a relative HOME (and
# XDG_DATA_HOME unset or relative too), is told what is wrong with each variable: the profile is not
# kept, the game ends with 0, and nothing is made below the working folder (the second part only as
# root, which can take such a user: else the first alone)

data="$work/data"
shared="$work/shared"
mkdir -p -m 700 "$data/TibboLumo/tibbolumo"
mkdir "$shared"
chown 0:4242 "$shared"
chmod 2775 "$shared"
write_profile "$shared/mine.dat" 3 100
chown 0:4242 "$shared/mine.dat"
chmod 660 "$shared/mine.dat"
ln -s "$shared/mine.dat" "$data/TibboLumo/tibbolumo/profile.dat"
run_for_status env XDG_DATA_HOME="$data" VEXO_QUIT_AFTER_FRAMES=30 timeout 180 "$program" 2>"$work/stderr"
[ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "shared folder: exit status $status"; }
[ "$(stat -c %a "$shared")" = 2775 ] || fail "the shared folder is $(stat -c %a "$shared") now, not 2775"
[ "$(stat -c '%a %g' "$shared/mine.dat")" = "660 4242" ] ||
  fail "the shared profile is $(stat -c '%a %g' "$shared/mine.dat") now, not 660 4242"
[ -L "$data/TibboLumo/tibbolumo/profile.dat" ] || fail "the link was replaced"
fields=$(profile_fields "$shared/mine.dat")
[ "$fields" != none ] && [ "${fields#* }" -ge 100 ] || fail "the shared profile was not saved whole: $fields"

[ "$(id -u)" -eq 0 ] || exit 0
stranger_place shared-places
chmod 700 "$place/run"
chown "$user" "$place/run" "$place/cwd"
for variables in "HOME=games" "XDG_DATA_HOME=data HOME=games"; do
  case $variables in
  XDG*) said='XDG_DATA_HOME="data" is not an absolute path, HOME="games" is not an absolute path' ;;
  *) said='XDG_DATA_HOME unset, HOME="games" is not an absolute path' ;;
  esac
  # shellcheck disable=SC2086
  run_for_status env -C "$place/cwd" -u HOME -u XDG_DATA_HOME -u VEXO_NO_DIALOGS $variables VEXO_QUIT_AFTER_FRAMES=30 \
    XDG_RUNTIME_DIR="$place/run" timeout 180 setpriv --reuid="$user" --regid="$user" --clear-groups \
    "$place/app/$(basename "$program")" 2>"$work/stderr"
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$variables: exit status $status"; }
  grep -qxF "Profile not kept: no folder for the user's data ($said, and no home in the password database); progress is not saved" "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "$variables: no line names what is wrong with the variables"; }
  [ -z "$(ls -A "$place/cwd")" ] || fail "$variables: something was made below the working folder: $(ls -A "$place/cwd")"
done
