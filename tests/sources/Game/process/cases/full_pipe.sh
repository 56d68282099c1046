# full_pipe: the same profile, with standard output and error going to a full pipe nobody reads, and
# a sound library that complains of its device: a scripted run ends by itself, and SIGTERM ends a
# running game, each with 0 and the profile saved (where both waited for ever); the pipe's
# description the game was given still waits afterwards

# The game's output and error going to a pipe that is full and that its
# reader does not read (a launcher that never drains it): the game runs,
# ends by itself when asked, and ends on SIGTERM, each time saving the
# profile (damaged, so a line goes out before the save); a sound library
# complains of its device from its own thread meanwhile. The pipe stays
# as its caller made it: its writes wait (the game's own do not).
full_pipe_run() {
  local label=$1 reader
  shift
  rm -rf "$work/data" "$work/game.pid" "$work/flags"
  mkdir -p "$(dirname "$profile")"
  printf 'xx' >"$profile"
  (
    python3 -c 'import fcntl, os; os.write(1, bytes(fcntl.fcntl(1, 1032)))' # F_GETPIPE_SZ: filled
    echo "$BASHPID" >"$work/game.pid"
    # The game's output and error go to the full pipe; the shell's own words
    # (a death of the game told by bash) and those of what it starts after
    # the game go to a file: into the pipe they would wait for ever.
    exec 3>&2 2>"$work/shell.err"
    run_for_status errors_to 3 env SDL_AUDIODRIVER=alsa AUDIODEV=tibbolumo_no_such_device "$@" "$program"
    echo "$status" >"$work/status"
    # The pipe's flags as the game left them (of the description fd 3 shares).
    flags=$(sed -n 's/^flags:[[:space:]]*//p' /proc/self/fdinfo/3)
    if (((8#$flags) & 8#4000)); then echo "never waits"; else echo waits; fi >"$work/flags"
  ) 2>&1 | sleep 600 &
  reader=$!
  started() { [ -s "$work/game.pid" ]; }
  wait_until "$label: the game to start" started
  echo "$reader" >"$work/reader.pid"
}
# Waits (bounded) until the run's game has ended, then checks it.
full_pipe_ended() {
  local label=$1 deadline=$((SECONDS + 150))
  until [ -s "$work/flags" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$label: still running 150 s later"
    sleep 0.1
  done
  end_helper "$(cat "$work/reader.pid")" "$label: the pipe's reader that never reads (sleep)"
  [ "$(cat "$work/status")" -eq 0 ] || fail "$label: $(how_ended "$(cat "$work/status")")"
  [ "$(profile_fields "$profile")" != none ] || fail "$label: no profile saved"
  [ "$(cat "$profile.bad")" = xx ] || fail "$label: the damaged profile is not kept"
  [ "$(cat "$work/flags")" = waits ] || fail "$label: the caller's pipe was made one that never waits"
}
full_pipe_run "its own end" env VEXO_QUIT_AFTER_FRAMES=60
full_pipe_ended "its own end"
full_pipe_run "SIGTERM" env
wait_window "${desktop_width}x${desktop_height}\\+0\\+0"
# The game runs in the subshell's place once it has started (no exec: it
# is the subshell's child).
game=$(pgrep -P "$(cat "$work/game.pid")" -x "$(basename "${program_files[1]}")" | head -n 1)
[ -n "$game" ] || fail "SIGTERM: the game's process is not found"
kill -TERM "$game"
full_pipe_ended "SIGTERM"
