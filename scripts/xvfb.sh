# A virtual X display for the scripts that need one (sourced, not run):
#
#   . scripts/xvfb.sh
#   start_xvfb || exit 1      # exports DISPLAY, sets xvfb_pid and xvfb_display
#   ...
#   stop_xvfb
#
#   start_own_xvfb [XVFB_OPTION...]   # the same without touching DISPLAY
#
# Every script and check that needs a server of its own starts it here. The
# server picks a free display number itself (-displayfd): several test runs on
# one machine never race for a number, and a run never borrows the display of
# another run that may end before it. Options go to the server (-screen,
# -maxclients, -fp...; without any: -screen 0 1280x1024x24); the helper adds
# -displayfd, -nolisten tcp and -noreset.
#
# The display counts as this server's only once it answers a client
# (xdpyinfo) AND the sockets a client reaches for it are the listening
# sockets of this server's own process (the abstract one, which Xlib tries
# first, among them). A server can write a number and then fail to listen
# there ("server already running": another server holds it, from a network
# namespace of its own, say), or never listen at all, while some other
# server answers on that number: the helper then ends its server and starts
# another, up to XVFB_TRIES times.
# -noreset, always: the server keeps its state when its last client leaves.
# A server that resets then refuses the clients that connect while it resets:
# a game started just after the check's last xdotool or xwininfo left would
# find "no display" now and then.

# Seconds to wait for the server on a busy machine (each try).
XVFB_WAIT_S=${XVFB_WAIT_S:-120}
# Servers to start before giving up.
XVFB_TRIES=${XVFB_TRIES:-5}

xvfb_pid=""
xvfb_display=""
xvfb_log=""
_xvfb_dir=""

# True when every listening socket of display NUMBER (abstract and in
# /tmp/.X11-unix) is the process PID's own, the abstract one among them.
xvfb_serves() {
  local pid=$1 number=$2 own=" " fd link abstract=0
  local slot refs protocol flags kind state inode path
  for fd in /proc/"$pid"/fd/*; do
    link=$(readlink "$fd" 2>/dev/null) || continue
    case "$link" in socket:\[*\]) own+="${link//[^0-9]/} " ;; esac
  done
  [ "$own" != " " ] || return 1
  while read -r slot refs protocol flags kind state inode path; do
    # 00010000: a listening socket.
    [ "$flags" = 00010000 ] || continue
    case "$path" in
    "@/tmp/.X11-unix/X$number") abstract=1 ;;
    "/tmp/.X11-unix/X$number") ;;
    *) continue ;;
    esac
    [[ "$own" == *" $inode "* ]] || return 1
  done </proc/net/unix
  [ "$abstract" = 1 ]
}

# Ends this helper's server (if it runs) and forgets it.
_xvfb_end() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
  xvfb_display=""
}

# One server: 0 once its own display answers, else 1 with why on stderr (the
# server ended, then, or is ended).
_xvfb_try() {
  : >"$_xvfb_dir/display"
  Xvfb -displayfd 3 -nolisten tcp -noreset "$@" 3>"$_xvfb_dir/display" >"$xvfb_log" 2>&1 &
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
      cat "$xvfb_log" >&2
      return 1
    fi
    if [ "$waited" -ge $((XVFB_WAIT_S * 10)) ]; then
      echo "xvfb: gave up waiting for the server to choose a display after ${XVFB_WAIT_S} s" >&2
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  until DISPLAY=":$number" xdpyinfo >/dev/null 2>&1 && xvfb_serves "$xvfb_pid" "$number"; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "xvfb: the server of :$number ended:" >&2
      cat "$xvfb_log" >&2
      return 1
    fi
    if DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
      # It chose its number before it listened there: once it has written
      # it, what answers there is already its own or never will be.
      echo "xvfb: :$number answers, but not from this server (process $xvfb_pid):" >&2
      cat "$xvfb_log" >&2
      return 1
    fi
    if [ "$waited" -ge $((XVFB_WAIT_S * 10)) ]; then
      echo "xvfb: gave up waiting for :$number to answer after ${XVFB_WAIT_S} s" >&2
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  xvfb_display=":$number"
}

start_own_xvfb() {
  stop_xvfb
  [ $# -gt 0 ] || set -- -screen 0 1280x1024x24
  _xvfb_dir="$(mktemp -d "${TMPDIR:-/tmp}/xvfb.XXXXXX")"
  xvfb_log="$_xvfb_dir/log"
  local try
  for try in $(seq 1 "$XVFB_TRIES"); do
    _xvfb_try "$@" && return 0
    _xvfb_end
    [ "$try" -lt "$XVFB_TRIES" ] && echo "xvfb: starting another server" >&2
  done
  echo "xvfb: no server of its own answered in $XVFB_TRIES tries" >&2
  return 1
}

start_xvfb() {
  start_own_xvfb "$@" || return 1
  export DISPLAY="$xvfb_display"
}

stop_xvfb() {
  _xvfb_end
  if [ -n "$_xvfb_dir" ]; then
    rm -rf "$_xvfb_dir"
    _xvfb_dir=""
    xvfb_log=""
  fi
}
