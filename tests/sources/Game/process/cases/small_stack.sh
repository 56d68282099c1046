# small_stack: a stack limit far below the usual 8 MiB (ulimit -s 64, and 32), under which the renderer's
# shader compiler (Mesa's, on the software renderer) overflowed the main thread's stack at the first
# frames, a crash: a run told to end after 200 frames ends with 0, no line of a crash, its profile saved

for limit in 64 32; do
  rm -rf "$work/data"
  mkdir -p "$work/data"
  VEXO_QUIT_AFTER_FRAMES=200 run_for_status bash -c 'ulimit -s "$1" && exec "$2"' small-stack "$limit" "$program" \
    2>"$work/stderr"
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "ulimit -s $limit: exit status $status"; }
  ! grep -q '^the program crashed' "$work/stderr" || { cat "$work/stderr" >&2; fail "ulimit -s $limit: a crash"; }
  [ "$(profile_fields "$profile")" != none ] || fail "ulimit -s $limit: no profile saved"
done
