# silent_x_server: a DISPLAY whose server (a stand-in of the case's own, x_clients.py) takes the
# connection and never answers: SIGTERM, then SIGINT, sent while the game waits in the display's
# opening, end it within the end watch's bounds, with status 0 and the watch's lines, the first
# naming the display that does not answer; with no signal the game gives up on the server by itself
# (after 15 s) and ends with 1 and a line naming the display

# The stand-in server takes a display number of its own.
python3 "$process_dir/x_clients.py" silent >"$work/silent" &
silent=$!
numbered() { grep -q "^display " "$work/silent" 2>/dev/null; }
wait_until "the silent X server to take a display" numbered
silent_display=":$(sed -n 's/^display //p' "$work/silent")"
for signal in TERM INT none; do
  what="SIG$signal"
  [ "$signal" != none ] || what="no signal"
  asked_before=$(grep -c '^accepted$' "$work/silent" || true)
  # A background job of a script starts with SIGINT ignored: given back.
  env --default-signal=INT DISPLAY="$silent_display" "$program" 2>"$work/stderr" &
  pid=$!
  # The game waits in the display's opening once the server took its
  # connection.
  asked() { [ "$(grep -c '^accepted$' "$work/silent" || true)" -gt "$asked_before" ]; }
  wait_until "$what: the game to connect to the silent server" asked
  [ "$signal" = none ] || kill -"$signal" "$pid"
  # Bounded: the watch gives the main thread 5 s, the game gives the server
  # 15 s; a busy machine is slow.
  ended() { ! kill -0 "$pid" 2>/dev/null || [ "$(ps -o stat= -p "$pid" | cut -c1)" = Z ]; }
  deadline=$((SECONDS + 60))
  until ended; do
    [ "$SECONDS" -lt "$deadline" ] || { cat "$work/stderr" >&2; fail "$what: still running 60 s after the connection"; }
    sleep 0.1
  done
  run_for_status wait "$pid"
  if [ "$signal" = none ]; then
    [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "$what: $outcome"; }
    grep -qxF "no display: the X server of the display \"$silent_display\" (DISPLAY) did not accept the connection: the server took the connection but did not answer in 15 s" \
      "$work/stderr" || { cat "$work/stderr" >&2; fail "$what: no line names the display that does not answer"; }
    continue
  fi
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$what: $outcome"; }
  grep -qxF "the program is still opening the display \"$silent_display\" (DISPLAY): its X server does not answer" \
    "$work/stderr" || { cat "$work/stderr" >&2; fail "$what: no line names the display that does not answer"; }
  grep -q 'did not end within 5 s of the request to end it' "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "$what: no line says why the game ends"; }
done
end_helper "$silent" "the silent X server"
