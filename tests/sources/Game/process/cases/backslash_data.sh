# backslash_data: a data folder whose name holds a backslash ("x\y") beside the folder "x/y", each
# with a start from surroundings of its own: two games, each with its own profile and its own
# instance lock; the progress in "x\y" is read and saved there, and a second start of "x\y" finds
# the first (ends with 0, no window)

# A data folder whose name holds a backslash ("x\y", one folder) beside
# the folder "x/y": two places, each with its profile and its lock.
named="$work/x\\y"
plain="$work/x/y"
write_profile "$named/TibboLumo/tibbolumo/profile.dat" 2 5000
# Each start from surroundings of its own (its own runtime folder): only
# the instance lock in the data folder could tie them.
mkdir -m 700 "$run/named" "$run/plain" "$run/third"
XDG_DATA_HOME="$named" XDG_RUNTIME_DIR="$run/named" "$program" 2>"$work/named.err" &
named_pid=$!
shown_in() { ls "$1/vexo-windows" 2>/dev/null | grep -q '\.win$'; }
wait_until "the game of the folder x\\y to show its window" shown_in "$run/named"
XDG_DATA_HOME="$plain" XDG_RUNTIME_DIR="$run/plain" "$program" 2>"$work/plain.err" &
plain_pid=$!
wait_until "the game of the folder x/y to show its window" shown_in "$run/plain"
# A second start of the folder x\y finds the lock of the first: it ends
# with 0 and shows nothing.
XDG_DATA_HOME="$named" XDG_RUNTIME_DIR="$run/third" run_for_status timeout 120 "$program" 2>"$work/third.err"
[ "$status" -eq 0 ] || { cat "$work/third.err" >&2; fail "a second start of the folder x\\y ended ($outcome)"; }
! shown_in "$run/third" || fail "a second start of the folder x\\y showed a window"
still_running "$named_pid" "the game of the folder x\\y"
still_running "$plain_pid" "the game of the folder x/y"
terminate "$named_pid"
terminate "$plain_pid"
[ -f "$named/TibboLumo/tibbolumo/TibboLumo.lock" ] && [ -f "$plain/TibboLumo/tibbolumo/TibboLumo.lock" ] ||
  fail "not each folder holds its lock: $(cd "$work" && find x* -name '*.lock' | tr '\n' ' ')"
# The progress in the folder the user named was read, and saved there.
read -r version seconds <<<"$(profile_fields "$named/TibboLumo/tibbolumo/profile.dat")"
[ "$version" = 3 ] && [ "$seconds" -ge 5000 ] ||
  fail "the profile in x\\y was not read and saved there ($version $seconds)"
read -r version seconds <<<"$(profile_fields "$plain/TibboLumo/tibbolumo/profile.dat")"
[ "$version" = 3 ] && [ "$seconds" -lt 5000 ] || fail "the profile in x/y is not a profile of its own ($version $seconds)"
