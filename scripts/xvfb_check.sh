#!/usr/bin/env bash
# The display that scripts/xvfb.sh hands out is its own server's:
#   xvfb_check.sh CASE WORK_FOLDER
# Each case first starts a server of its own on some display S (the stale
# server), then start_xvfb with a stand-in for Xvfb first on PATH whose first
# start writes S as its display number, as a server does that chose S while
# another one holds it, and then
#   dead_stand_in     ends, as Xvfb does when it cannot listen there
#                     ("server already running");
#   silent_stand_in   keeps running without listening anywhere;
#   options           (no stand-in) is a real server given options: the
#                     display has the screen they ask for.
# The display start_xvfb exports must not be S: it answers, and the process
# a client reaches there (on the abstract socket and the file alike, as the
# kernel tells a client that connects: SO_PEERCRED) is the server start_xvfb
# started, xvfb_pid. Later starts of the stand-in run the real Xvfb.
set -euo pipefail
case_name=$1
work=$2
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

rm -rf "$work"
mkdir -p "$work/bin"
stale_pid=""
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
. "$root/scripts/xvfb.sh"
cleanup() {
  stop_xvfb
  if [ -n "$stale_pid" ]; then
    kill "$stale_pid" 2>/dev/null || true
    wait "$stale_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
answers() { DISPLAY=$1 xdpyinfo >/dev/null 2>&1; }
# The processes that listen on the display's sockets, as a client that
# connects there learns them from the kernel (the peer's credentials).
listeners() {
  python3 - "$1" <<'PEERS'
import socket, struct, sys
number = sys.argv[1].lstrip(":").split(".")[0]
pids = set()
for address in ("\0/tmp/.X11-unix/X" + number, "/tmp/.X11-unix/X" + number):
    client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        client.connect(address)
    except OSError:
        continue
    pid, _, _ = struct.unpack("3i", client.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, 12))
    pids.add(pid)
    client.close()
print(" ".join(str(pid) for pid in sorted(pids)))
PEERS
}
# The display answers, and only the process given listens there.
served_by() {
  answers "$1" || fail "$1 does not answer"
  local found
  found=$(listeners "$1")
  [ "$found" = "$2" ] || fail "$1 is served by process(es) ${found:-none}, not by $2"
}

# The stale server: a plain one, whose number is read the way the scripts
# read theirs before.
: >"$work/stale_display"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$work/stale_display" >"$work/stale.log" 2>&1 &
stale_pid=$!
deadline=$((SECONDS + 120))
until [ "$(wc -l <"$work/stale_display")" -ge 1 ] && answers ":$(head -n 1 "$work/stale_display")"; do
  kill -0 "$stale_pid" 2>/dev/null || { cat "$work/stale.log" >&2; fail "the stale server ended"; }
  [ "$SECONDS" -lt "$deadline" ] || fail "gave up waiting for the stale server after 120 s"
  sleep 0.1
done
stale=":$(head -n 1 "$work/stale_display")"

real_xvfb=$(command -v Xvfb)
case "$case_name" in
dead_stand_in | silent_stand_in)
  if [ "$case_name" = dead_stand_in ]; then
    then_do='echo "_XSERVTransMakeAllCOTSServerListeners: server already running" >&2; exit 1'
  else
    then_do='exec sleep 600'
  fi
  cat >"$work/bin/Xvfb" <<STANDIN
#!/usr/bin/env bash
# The first start writes the stale server's number to the -displayfd
# descriptor; later starts are the real server.
if mkdir "$work/stand_in_ran" 2>/dev/null; then
  fd=""
  previous=""
  for argument in "\$@"; do
    [ "\$previous" = -displayfd ] && fd=\$argument
    previous=\$argument
  done
  [ -n "\$fd" ] || { echo "stand-in: no -displayfd" >&2; exit 2; }
  echo "${stale#:}" >&"\$fd"
  $then_do
fi
exec "$real_xvfb" "\$@"
STANDIN
  chmod +x "$work/bin/Xvfb"
  PATH="$work/bin:$PATH" start_xvfb 2>"$work/start.err" || { cat "$work/start.err" >&2; fail "start_xvfb failed"; }
  [ -d "$work/stand_in_ran" ] || fail "the stand-in never ran"
  [ "$DISPLAY" != "$stale" ] || fail "start_xvfb gave $DISPLAY, the display of another server"
  served_by "$DISPLAY" "$xvfb_pid"
  served_by "$stale" "$stale_pid"
  ;;
options)
  start_xvfb -screen 0 800x600x8 -noreset 2>"$work/start.err" || { cat "$work/start.err" >&2; fail "start_xvfb failed"; }
  [ "$DISPLAY" != "$stale" ] || fail "start_xvfb gave $DISPLAY, the display of another server"
  served_by "$DISPLAY" "$xvfb_pid"
  info=$(xdpyinfo)
  grep -qE '^ +dimensions: +800x600 pixels' <<<"$info" || fail "not the screen asked for: $(grep dimensions <<<"$info")"
  grep -qE '^ +depth of root window: +8 planes' <<<"$info" || fail "not the depth asked for: $(grep 'depth of root' <<<"$info")"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"
