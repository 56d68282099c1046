# full_x_server: an X server of the case's own with every client slot taken (-maxclients 64, filled
# by x_clients.py), then one with a single slot left free (fewer than the video start needs): the
# start says that the server refused the connection, in the server's own words ("Maximum number of
# clients reached"), and ends with 1; not that no server answers, nor that it answers
# ctest: RESOURCE_LOCK own_x_server

# Each on a server of its own.
for free in 0 1; do
  start_own_xvfb -screen 0 1024x768x24 -noreset -maxclients 64 || fail "no X server of the case's own"
  python3 "$process_dir/x_clients.py" fill "${xvfb_display#:}" "$free" >"$work/fill" &
  filler=$!
  filled() { grep -q "^full " "$work/fill" 2>/dev/null && { [ "$free" = 0 ] || grep -qx "free $free" "$work/fill"; }; }
  wait_until "the client slots of the case's X server to be taken ($free left free)" filled
  grep -q '^full [0-9]* Maximum number of clients reached$' "$work/fill" ||
    fail "the server did not refuse a client for want of slots: $(cat "$work/fill")"
  DISPLAY="$xvfb_display" run_for_status timeout 120 "$program" 2>"$work/stderr"
  [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "$free free: $outcome"; }
  grep -qE "^no display: the X server of the display \"$xvfb_display\" \\(DISPLAY\\) did not accept the connection: the server refused the connection: Maximum number of clients reached( |\$)" \
    "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "$free free: not told that the server refused the connection for want of slots"; }
  ! grep -qE 'no X server answers there|it answers now' "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "$free free: told that no server answers, or that it answers"; }
  end_helper "$filler" "the X clients that fill the server"
  stop_xvfb
done
