# mute_sound_server: a sound server that takes the connection and never answers (PULSE_SERVER,
# SDL_AUDIODRIVER pulseaudio, then unset): the window comes while every connection the game made
# still waits for an answer (none given up: the start did not wait for the sound), and SIGTERM ends
# the game with 0, its profile saved

# Takes every connection and never writes a byte; "state" holds how many
# it took and how many of them are still open.
cat >"$work/mute_server.py" <<'EOF'
import os, select, socket, sys
path, state = sys.argv[1], sys.argv[2]
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(path)
server.listen(16)
taken, open_ = 0, []
def report():
    with open(state + ".new", "w") as f:
        f.write("%d %d\n" % (taken, len(open_)))
    os.replace(state + ".new", state)
report()
while True:
    ready, _, _ = select.select([server] + open_, [], [])
    for s in ready:
        if s is server:
            connection, _ = server.accept()
            open_.append(connection)
            taken += 1
        elif not s.recv(65536):
            open_.remove(s)
            s.close()
    report()
EOF
python3 "$work/mute_server.py" "$work/pulse.sock" "$work/server.state" &
server=$!
serving() { [ -s "$work/server.state" ]; }
wait_until "the mute sound server" serving
export PULSE_SERVER="unix:$work/pulse.sock"
for driver in pulseaudio ""; do
  rm -f "$profile"
  # The last round's game has ended, and with it its connections.
  none_open() { [ "$(cut -d' ' -f2 "$work/server.state")" -eq 0 ]; }
  wait_until "the sound server's connections to close" none_open
  taken_before=$(cut -d' ' -f1 "$work/server.state")
  if [ -n "$driver" ]; then
    SDL_AUDIODRIVER=$driver "$program" 2>"$work/stderr" &
  else
    env -u SDL_AUDIODRIVER "$program" 2>"$work/stderr" &
  fi
  pid=$!
  asked() { [ "$(cut -d' ' -f1 "$work/server.state")" -gt "$taken_before" ]; }
  wait_until "the game (SDL_AUDIODRIVER=${driver:-unset}) to connect to the sound server" asked
  # Shown: the game's window mapped (made and left unmapped, it shows
  # nothing).
  shown() {
    local id
    for id in $(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "TibboLumo": .*/\1/p'); do
      [ "$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed -n 's/.* = \([0-9]*\)$/\1/p')" = "$pid" ] &&
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
    done
    return 1
  }
  wait_until "the game's window to be shown" shown
  read -r taken still_open <"$work/server.state"
  [ "$still_open" -eq $((taken - taken_before)) ] ||
    fail "SDL_AUDIODRIVER=${driver:-unset}: the window came only once the sound server was given up" \
      "($((taken - taken_before)) connections made, $still_open still waiting)"
  terminate "$pid"
  [ -f "$profile" ] || fail "SDL_AUDIODRIVER=${driver:-unset}: no profile saved"
done
end_helper "$server" "the mute sound server"
