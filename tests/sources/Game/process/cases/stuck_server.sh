# stuck_server: a display whose server never takes the connection (x_clients.py: "full", its queue of
# waiting connections full on the local socket, named ":0N" as Xlib reads display N; "full-tcp", a
# loopback TCP port that drops the connection's SYN): each start gives up on it after 15 s by itself and
# ends with status 1 and a line naming the display, where it waited in connect() for ever

for kind in full full-tcp; do
  python3 "$process_dir/x_clients.py" "$kind" >"$work/$kind.server" &
  echo $! >"$work/$kind.server.pid"
  numbered() { grep -q "^display " "$work/$kind.server" 2>/dev/null; }
  wait_until "the $kind server to take a display" numbered
  number=$(sed -n 's/^display //p' "$work/$kind.server")
  if [ "$kind" = full ]; then
    display=":0$number"
  else
    display="127.0.0.1:$number"
  fi
  # Each start with folders of its own: both run at once.
  mkdir -p "$work/$kind/data" "$work/$kind/run"
  chmod 700 "$work/$kind/run"
  DISPLAY="$display" XDG_DATA_HOME="$work/$kind/data" XDG_RUNTIME_DIR="$work/$kind/run" \
    "$program" 2>"$work/$kind.err" &
  echo "$! $display" >"$work/$kind.start"
done
for kind in full full-tcp; do
  read -r pid display <"$work/$kind.start"
  # Bounded: the probe gives the server 15 s; a busy machine is slow.
  ended() { ! kill -0 "$pid" 2>/dev/null || [ "$(ps -o stat= -p "$pid" | cut -c1)" = Z ]; }
  deadline=$((SECONDS + 90))
  until ended; do
    [ "$SECONDS" -lt "$deadline" ] || { cat "$work/$kind.err" >&2; fail "$kind: still running after 90 s"; }
    sleep 0.1
  done
  run_for_status wait "$pid"
  [ "$status" -eq 1 ] || { cat "$work/$kind.err" >&2; fail "$kind: $outcome"; }
  [ "$(cat "$work/$kind.err")" = "no display: the X server of the display \"$display\" (DISPLAY) did not accept the connection: the connection was not taken in 15 s" ] ||
    { cat "$work/$kind.err" >&2; fail "$kind: no line names the display that takes no connection"; }
  end_helper "$(cat "$work/$kind.server.pid")" "the $kind server"
done
