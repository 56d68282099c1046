# A virtual X display for the scripts that need one (sourced, not run):
#
#   . scripts/xvfb.sh
#   start_xvfb || exit 1      # exports DISPLAY, sets xvfb_pid
#   ...
#   stop_xvfb
#
# The server picks a free display number itself (-displayfd): several test
# runs on one machine never race for a number, and a run never borrows the
# display of another run that may end before it. The display counts as ready
# only once it answers a client (xdpyinfo), not when its socket file shows.
# -noreset: the server keeps its state when its last client leaves, instead of
# resetting between two tests that happen not to overlap.

# Seconds to wait for the server on a busy machine.
XVFB_WAIT_S=${XVFB_WAIT_S:-120}

xvfb_pid=""
_xvfb_dir=""

start_xvfb() {
  _xvfb_dir="$(mktemp -d)"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$_xvfb_dir/display" >"$_xvfb_dir/log" 2>&1 &
  xvfb_pid=$!
  local waited=0 number=""
  # The server writes its number (and a newline) once it accepts clients.
  while :; do
    if [ "$(wc -l <"$_xvfb_dir/display")" -ge 1 ]; then
      number="$(head -n 1 "$_xvfb_dir/display")"
      break
    fi
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "xvfb: the server ended before it chose a display:" >&2
      cat "$_xvfb_dir/log" >&2
      return 1
    fi
    if [ "$waited" -ge $((XVFB_WAIT_S * 10)) ]; then
      echo "xvfb: gave up waiting for the server to choose a display after ${XVFB_WAIT_S} s" >&2
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  export DISPLAY=":$number"
  until xdpyinfo >/dev/null 2>&1; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "xvfb: the server of $DISPLAY ended:" >&2
      cat "$_xvfb_dir/log" >&2
      return 1
    fi
    if [ "$waited" -ge $((XVFB_WAIT_S * 10)) ]; then
      echo "xvfb: gave up waiting for $DISPLAY to answer after ${XVFB_WAIT_S} s" >&2
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
}

stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
  if [ -n "$_xvfb_dir" ]; then
    rm -rf "$_xvfb_dir"
    _xvfb_dir=""
  fi
}
