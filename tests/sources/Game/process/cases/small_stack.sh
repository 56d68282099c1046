# small_stack: a stack limit far below the usual 8 MiB (ulimit -s 64, and 32), under which the renderer's
# shader compiler (Mesa's, on the software renderer) overflowed the main thread's stack at the first
# frames, a crash: a run told to end after 200 frames ends with 0, no line of a crash, its profile saved;
# and a limit that leaves the game no room to start (ulimit -s 16, under which the program the player
# starts crashed at about one start in four, by where the kernel put the stack by chance, and 8 with
# that chance turned off, setarch -R, where it crashed at every start): each start ends with 1 and
# one line naming the limit and the least that lets the game start, never by a signal

for limit in 64 32; do
  rm -rf "$work/data"
  mkdir -p "$work/data"
  VEXO_QUIT_AFTER_FRAMES=200 run_for_status bash -c 'ulimit -s "$1" && exec "$2"' small-stack "$limit" "$program" \
    2>"$work/stderr"
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "ulimit -s $limit: exit status $status"; }
  ! grep -q '^the program crashed' "$work/stderr" || { cat "$work/stderr" >&2; fail "ulimit -s $limit: a crash"; }
  [ "$(profile_fields "$profile")" != none ] || fail "ulimit -s $limit: no profile saved"
done

# A small environment, so that the program's own start has room under 16 KiB wherever the stack lies.
no_room() {
  local limit=$1
  shift
  run_for_status env -i PATH=/usr/bin:/bin "$@" bash -c 'ulimit -s "$1" && exec "$2"' no-room "$limit" "$program" \
    2>"$work/stderr"
  [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "ulimit -s $limit: $outcome"; }
  [[ "$(cat "$work/stderr")" =~ ^"The game cannot start under a stack limit (ulimit -s) of $limit KiB: with its arguments and environment it needs "([0-9]+)" KiB or more"$ ]] ||
    { cat "$work/stderr" >&2; fail "ulimit -s $limit: no line says why"; }
  [ "${BASH_REMATCH[1]}" -gt "$limit" ] || fail "ulimit -s $limit: it says it needs ${BASH_REMATCH[1]} KiB"
}
for _ in $(seq 1 20); do no_room 16; done
no_room 8 setarch -R
