# full_socket: the game's standard output and error a Unix socket that is full and that nobody reads
# (a log service that reads slowly), and, run as another user, a full pipe of root's (handed over by
# sudo or su: the game may not open it again), with a damaged profile (a line goes out before the
# save) and a sound library that complains of its device: a run told to end after 300 frames ends by
# itself, with 0 and the profile saved (where it waited for ever in its first line); the pipe case
# only as root, else skipped

mkdir -p "$(dirname "$profile")"
printf 'xx' >"$profile"
# full_run KIND COMMAND...: the command with its output and error a full
# socket (KIND socket) or a full pipe of root's (KIND pipe).
full_run() {
  run_for_status python3 - "$@" <<'FULL_SOCKET'
import fcntl, os, socket, subprocess, sys
if sys.argv[1] == "socket":
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
    ours.setblocking(False)
    try:
        while True:
            ours.send(b"x" * 4096)
    except BlockingIOError:
        pass
    ours.setblocking(True)
    out = ours.fileno()
else:
    theirs, out = os.pipe()
    os.write(out, bytes(fcntl.fcntl(out, 1032)))  # F_GETPIPE_SZ: filled
environment = dict(os.environ, SDL_AUDIODRIVER="alsa", AUDIODEV="tibbolumo_no_such_device",
                   VEXO_QUIT_AFTER_FRAMES="300")
game = subprocess.Popen(sys.argv[2:], stdout=out, stderr=out, env=environment)
try:
    status = game.wait(timeout=150)
    # A death by a signal as a shell gives it (128 + the signal), named.
    if status < 0:
        print("the game was killed by signal %d" % -status, file=sys.stderr)
        status = 128 - status
    sys.exit(status)
except subprocess.TimeoutExpired:
    game.kill()
    print("the game was still running 150 s later", file=sys.stderr)
    sys.exit(124)
FULL_SOCKET
}
full_run socket "$program"
[ "$status" -eq 0 ] || fail "a full socket: $outcome"
[ "$(profile_fields "$profile")" != none ] || fail "a full socket: no profile saved"
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to hand a pipe of its own to another user"; exit 77; }
stranger_place full-socket
mkdir -p "$place/data/TibboLumo/tibbolumo"
printf 'xx' >"$place/data/TibboLumo/tibbolumo/profile.dat"
chmod 700 "$place/run"
chown -R "$user:$user" "$place/run" "$place/cwd" "$place/data"
full_run pipe setpriv --reuid="$user" --regid="$user" --clear-groups env -C "$place/cwd" \
  XDG_RUNTIME_DIR="$place/run" XDG_DATA_HOME="$place/data" HOME="$place/data" "$place/app/$(basename "$program")"
[ "$status" -eq 0 ] || fail "another user's full pipe: $outcome"
[ "$(profile_fields "$place/data/TibboLumo/tibbolumo/profile.dat")" != none ] ||
  fail "another user's full pipe: no profile saved"
