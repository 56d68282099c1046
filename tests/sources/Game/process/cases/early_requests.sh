# early_requests: a request to end (SIGTERM, SIGINT, SIGHUP) that comes while the program the player
# started loads the game's libraries (over ninety of them: a good part of a second on a busy machine,
# before any code of the game's can run), sent at the first moment it can be honoured: the game ends as
# the close button ends it, with 0 and its profile saved, where the signal's default action ended it,
# unsaved; one the caller ignores (as nohup or `trap '' INT` start it) stays ignored: the game runs on
# and shows its window, and SIGTERM then ends it with 0

for signal in TERM INT HUP; do
  rm -rf "$work/data"
  mkdir -p "$work/data"
  run_for_status python3 "$process_dir/early_request.py" "$signal" default "$program" 2>"$work/stderr"
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "SIG$signal while the game loads: exit status $status"; }
  [ "$(profile_fields "$profile")" != none ] || { cat "$work/stderr" >&2; fail "SIG$signal while the game loads: no profile saved"; }
done
rm -rf "$work/data" "$run/vexo-windows"
mkdir -p "$work/data"
run_for_status python3 "$process_dir/early_request.py" INT ignored "$program" 2>"$work/stderr"
[ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "an ignored SIGINT while the game loads: exit status $status"; }
[ "$(profile_fields "$profile")" != none ] || fail "an ignored SIGINT while the game loads: no profile saved"
