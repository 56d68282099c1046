# socket_lines: standard output and error a Unix stream socket, as a log service (the journal) hands
# them over: the last line before each abrupt end comes through (the crash line after SIGSEGV and
# after SIGABRT, status 255; the lost display's line once the game's connection is killed, status 1;
# the start watch's "no window after N s" of a start held reading a FIFO, status 1), and so does a line
# written while the socket holds bytes its reader has not read yet, room left beside them (a quarter
# of its buffer and more): a damaged profile's, the run ending with 0

# socket_run LABEL UNREAD [NAME=VALUE...]: the program started in the
# background with its output and error a socket (socket_output.py, UNREAD
# bytes left unread in it); $runner the runner's process id, $pid the
# game's. What came through lands in $work/LABEL.out.
socket_run() {
  local label=$1 unread=$2
  shift 2
  rm -f "$work/$label.pid" "$work/$label.out"
  python3 "$process_dir/socket_output.py" "$work/$label.out" "$work/$label.pid" "$unread" env "$@" "$program" &
  runner=$!
  started() { [ -s "$work/$label.pid" ]; }
  wait_until "$label: the game to start" started
  pid=$(cat "$work/$label.pid")
}
# socket_end LABEL STATUS LINE: the run ends with STATUS, and a whole line
# LINE (an extended regular expression) came through.
socket_end() {
  run_for_status wait "$runner"
  [ "$status" -eq "$2" ] || { cat "$work/$1.out" >&2; fail "$1: exit status $status"; }
  grep -Eqx "$3" "$work/$1.out" || { cat "$work/$1.out" >&2; fail "$1: the last line did not come through"; }
}

for signal in SEGV ABRT SEGV; do
  socket_run "$signal" 0
  wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+" "$runner"
  kill -"$signal" "$pid"
  socket_end "$signal" 255 "the program crashed \\(SIG$signal\\): .+"
done

socket_run lost 0
wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+" "$runner"
# xdotool ends with Xlib's error where a window of another test goes while
# it reads the windows' properties: it is asked again.
game_window() { id=$(xdotool search --all --pid "$pid" --name '^TibboLumo$' 2>/dev/null | head -n 1) && [ -n "$id" ]; }
wait_until "lost: the game's window to be found" game_window
xdotool windowkill "$id"
socket_end lost 1 'The connection to the display ".+" was lost .+: the program ends'

mkfifo "$work/fifo"
socket_run held 0 TZ="$work/fifo" VEXO_START_WAIT_SECONDS=2
socket_end held 1 'no window after 2 s: the start is still reading the time zone \(TZ\); it ends'

# Left unread: a quarter of the socket's buffer (212,992 bytes) and more, so
# that poll no longer calls it writable, though it has room.
for unread in 61440 122880; do
  rm -rf "$work/data"
  mkdir -p "$(dirname "$profile")"
  printf 'xx' >"$profile"
  socket_run "unread-$unread" "$unread" VEXO_QUIT_AFTER_FRAMES=30
  socket_end "unread-$unread" 0 "Profile $profile was damaged: kept as $profile\\.bad"
done
