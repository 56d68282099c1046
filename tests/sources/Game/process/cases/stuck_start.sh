# stuck_start: starts held inside a library by what they read (TZ naming a FIFO, XAUTHORITY a FIFO, a FIFO
# at ~/.XCompose or at ~/.drirc, a stopped session bus) each end by themselves once VEXO_START_WAIT_SECONDS
# have passed without a window, with status 1 and a line naming the step they are held in; XAUTHORITY
# /dev/zero, which never ends, is told at once as an Xauthority file that cannot be read (not as an X
# server that does not answer); and a second start that waits for the window of a first one held before it
# waits out its own bound (VEXO_INSTANCE_WAIT_SECONDS, status 5): the start's bound does not count that wait

bound=8
mkfifo "$work/fifo"
mkdir -p "$work/compose-home" "$work/dri-home"
mkfifo "$work/compose-home/.XCompose" "$work/dri-home/.drirc"
starts=(
  "tz|reading the time zone (TZ)|TZ=$work/fifo"
  "xauthority|reading the Xauthority file (XAUTHORITY, or ~/.Xauthority)|XAUTHORITY=$work/fifo"
  "compose|starting SDL's video|HOME=$work/compose-home"
  "drirc|starting OpenGL|HOME=$work/dri-home"
  "zero||XAUTHORITY=/dev/zero"
)
if command -v dbus-daemon >/dev/null; then
  dbus-daemon --session --nofork --print-address=1 >"$work/bus.address" 2>"$work/bus.err" &
  bus=$!
  addressed() { [ -s "$work/bus.address" ]; }
  wait_until "the session bus to give its address" addressed
  kill -STOP "$bus"
  starts+=("bus|starting SDL's events (and the session bus)|DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus.address")")
else
  echo "no dbus-daemon: the stopped session bus is not tried" >&2
fi
# All at once, each with folders of its own.
for start in "${starts[@]}"; do
  IFS='|' read -r name step setting <<<"$start"
  mkdir -p "$work/$name/data" "$work/$name/run"
  chmod 700 "$work/$name/run"
  env "$setting" XDG_DATA_HOME="$work/$name/data" XDG_RUNTIME_DIR="$work/$name/run" \
    VEXO_START_WAIT_SECONDS=$bound "$program" 2>"$work/$name.err" &
  echo $! >"$work/$name.pid"
done
for start in "${starts[@]}"; do
  IFS='|' read -r name step setting <<<"$start"
  pid=$(cat "$work/$name.pid")
  ended() { ! kill -0 "$pid" 2>/dev/null || [ "$(ps -o stat= -p "$pid" | cut -c1)" = Z ]; }
  deadline=$((SECONDS + 90))
  until ended; do
    [ "$SECONDS" -lt "$deadline" ] || { cat "$work/$name.err" >&2; fail "$name: still running after 90 s"; }
    sleep 0.1
  done
  run_for_status wait "$pid"
  [ "$status" -eq 1 ] || { cat "$work/$name.err" >&2; fail "$name: $outcome"; }
  if [ "$name" = zero ]; then
    expected="no display: the Xauthority file \"/dev/zero\" (XAUTHORITY) could not be read (a character device): the display \"$DISPLAY\" (DISPLAY) was not opened"
  else
    expected="no window after $bound s: the start is still $step; it ends"
  fi
  [ "$(cat "$work/$name.err")" = "$expected" ] || { cat "$work/$name.err" >&2; fail "$name: not the line \"$expected\""; }
done
[ -z "${bus:-}" ] || { kill -CONT "$bus"; end_helper "$bus" "the session bus (dbus-daemon)"; }

# A first start held before its window, holding the instance lock for long;
# a second one with a short start bound waits for it all the same.
HOME="$work/dri-home" "$program" 2>"$work/first.err" &
first=$!
# Held past the instance lock: in the opening of ~/.drirc, waiting for a
# writer.
held() {
  local task
  for task in /proc/"$first"/task/*; do
    [ "$(cat "$task/wchan" 2>/dev/null)" != wait_for_partner ] || return 0
  done
  return 1
}
wait_until "the first start to wait in the opening of ~/.drirc" held
run_for_status env VEXO_START_WAIT_SECONDS=1 VEXO_INSTANCE_WAIT_SECONDS=5 "$program" 2>"$work/second.err"
[ "$status" -eq 5 ] || { cat "$work/second.err" >&2; fail "the waiting second start ended ($outcome)"; }
grep -q "no window after" "$work/second.err" && { cat "$work/second.err" >&2; fail "the start's bound counted the wait"; }
kill -KILL "$first"
run_for_status wait "$first"
[ "$status" -eq 137 ] || { cat "$work/first.err" >&2; fail "the first start, killed with SIGKILL: $outcome"; }
