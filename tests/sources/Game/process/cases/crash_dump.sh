# crash_dump: a running game that crashes (SIGSEGV) ends with 255 and one line on stderr that says
# so and names its crash dump, a new file in the game's own data folder; with the data folder in a
# folder of mode 1777 where another user made the game's folder first, full of links named as the
# dumps of the next minutes to the player's file (only root can act as another user: else
# skipped, status 77), the file stays as it was and the line says why no dump was written

[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to plant links as another user"; exit 77; }

"$program" 2>"$work/stderr" &
pid=$!
wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+"
kill -SEGV "$pid"
run_for_status wait "$pid"
[ "$status" -eq 255 ] || { cat "$work/stderr" >&2; fail "$outcome after SIGSEGV"; }
folder="$work/data/TibboLumo"
line=$(grep '^the program crashed' "$work/stderr") || { cat "$work/stderr" >&2; fail "no line says the game crashed"; }
[[ "$line" =~ ^"the program crashed (SIGSEGV): its crash dump is $folder/"(minidump-[0-9]{6}-[0-9]{6}\.dmp)$ ]] ||
  fail "the line: $line"
dump="$folder/${BASH_REMATCH[1]}"
[ -f "$dump" ] && [ ! -L "$dump" ] || fail "no dump file at $dump"
[ "$(head -c 10 "$dump")" = "VEXODUMP 1" ] || fail "the dump: $(head -c 40 "$dump")"
[ "$(stat -c %a "$dump")" = 600 ] || fail "the dump's mode is $(stat -c %a "$dump")"

# The hostile second user.
stranger_place crash-dump
chmod 1777 "$place/cwd"
precious="$place/important.txt"
printf 'the player'"'"'s own words' >"$precious"
chmod 600 "$precious"
setpriv --reuid="$user" --regid="$user" --clear-groups bash -c '
  mkdir -m 777 "$1/TibboLumo" && chmod 777 "$1/TibboLumo" || exit 1
  now=$(date -u +%s)
  for i in $(seq -5 600); do
    ln -s "$2" "$1/TibboLumo/minidump-$(date -u -d "@$((now + i))" +%y%m%d-%H%M%S).dmp" || exit 1
  done' plant "$place/cwd" "$precious" || fail "the links could not be planted"
XDG_DATA_HOME="$place/cwd" "$program" 2>"$work/stderr" &
pid=$!
wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+"
kill -SEGV "$pid"
run_for_status wait "$pid"
[ "$status" -eq 255 ] || { cat "$work/stderr" >&2; fail "$outcome after SIGSEGV"; }
[ "$(cat "$precious")" = "the player's own words" ] || fail "the player's file was overwritten"
grep -qx "the program crashed (SIGSEGV): no crash dump was written: the folder $place/cwd/TibboLumo belongs to another user" \
  "$work/stderr" || { cat "$work/stderr" >&2; fail "no line says why no dump was written"; }
