#!/usr/bin/env bash
# levelstep_play_flush.sh TOOL LEVEL WORK: plays LEVEL (lost by the idle
# timer) with levelstep --play, its output going to a file, and waits while
# it runs for the loss's "sound LevelLost" line to reach the file; then ends
# it. Fails when the line has not arrived within 100 s, or only with the
# program's end.
set -u
tool=$1 level=$2 work=$3
rm -rf "$work"
mkdir -p "$work/run" "$work/data"
chmod 700 "$work/run"
XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" SDL_AUDIODRIVER=dummy VEXO_NO_DIALOGS=1 \
  "$tool" --play "$level" > "$work/out.txt" 2> "$work/err.txt" &
pid=$!
# However the script ends (CTest's timeout included), levelstep ends with it.
trap 'kill -KILL "$pid" 2> /dev/null || true' EXIT
trap 'exit 143' TERM INT HUP
# How levelstep ended, read once it has, into $how: "status N", "killed by
# signal N, SIGNAME".
ended() {
  local status=0
  wait "$pid" 2> /dev/null || status=$?
  how="status $status"
  [ "$status" -le 128 ] || how="killed by signal $((status - 128)), SIG$(kill -l "$((status - 128))")"
}
for _ in $(seq 1000); do
  if grep -q " sound LevelLost$" "$work/out.txt"; then
    # Ended by the check: by its SIGTERM, or with 0 where it ended by itself.
    kill "$pid" 2> /dev/null
    ended
    case "$how" in
    "status 0" | "killed by signal 15, SIGTERM") exit 0 ;;
    esac
    echo "levelstep --play ended ($how) when it was ended with SIGTERM:" >&2
    cat "$work/err.txt" >&2
    exit 1
  fi
  if ! kill -0 "$pid" 2> /dev/null; then
    ended
    echo "levelstep --play ended ($how) before printing the loss:" >&2
    cat "$work/out.txt" "$work/err.txt" >&2
    exit 1
  fi
  sleep 0.1
done
kill "$pid" 2> /dev/null
ended
echo "levelstep --play printed no loss while it ran (then ended: $how):" >&2
cat "$work/out.txt" >&2
exit 1
