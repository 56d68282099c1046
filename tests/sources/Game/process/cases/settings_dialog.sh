# settings_dialog: "settings": the video-settings dialog shows the package's words (its title);
# SIGTERM while it is up ends the game with status 0, no error, the profile saved

# The dialog is shown only where someone may answer it: not scripted.
env -u VEXO_NO_DIALOGS "$program" settings 2>"$work/stderr" &
pid=$!
dialog_up() { xdotool search --all --pid "$pid" --name '^TibboLumo video settings$' >/dev/null 2>&1; }
wait_until "the video-settings dialog with the package's title" dialog_up
terminate "$pid"
! grep -q 'No rendering hardware' "$work/stderr" || { cat "$work/stderr" >&2; fail "an error after SIGTERM"; }
[ -f "$profile" ] || fail "no profile saved"
