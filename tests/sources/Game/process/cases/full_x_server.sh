# full_x_server: an X server of the case's own with every client slot taken (-maxclients 64, filled
# by x_clients.py): the start says that the server refused the connection, in the server's own words
# ("Maximum number of clients reached"), and ends with 1; not that no server answers
# ctest: RESOURCE_LOCK own_x_server

start_own_xvfb -screen 0 1024x768x24 -noreset -maxclients 64 || fail "no X server of the case's own"
python3 "$process_dir/x_clients.py" fill "${xvfb_display#:}" >"$work/fill" &
filler=$!
full() { grep -q "^full " "$work/fill" 2>/dev/null; }
wait_until "every client slot of the case's X server to be taken" full
grep -q '^full [0-9]* Maximum number of clients reached$' "$work/fill" ||
  fail "the server did not refuse a client for want of slots: $(cat "$work/fill")"
DISPLAY="$xvfb_display" run_for_status timeout 120 "$program" 2>"$work/stderr"
[ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
grep -qE "^no display: the X server of the display \"$xvfb_display\" \\(DISPLAY\\) did not accept the connection: the server refused the connection: Maximum number of clients reached( |\$)" \
  "$work/stderr" || { cat "$work/stderr" >&2; fail "not told that the server refused the connection for want of slots"; }
! grep -q 'no X server answers there' "$work/stderr" || { cat "$work/stderr" >&2; fail "told that no server answers"; }
kill "$filler"
stop_xvfb
