# short_memory: under address-space limits (ulimit -v) from too little for the renderer's driver up
# to room enough, in a scripted run: each run ends by itself with status 3 and one last line "not
# enough memory to ...", or with 0 where memory suffices; never a signal, status 255, the crash
# dump's question or a hang
# ctest: TIMEOUT 480

export VEXO_QUIT_AFTER_FRAMES=20
# KiB: the first four left the driver unloaded (an X error ended the game)
# or crashed it, as did 700000 inside the driver's first context; the last
# is room enough on a machine of a few cores.
for limit in 200000 250000 300000 360000 700000 1300000 2400000; do
  run_for_status timeout 120 bash -c 'ulimit -v "$1" && exec "$2" -nofullscreen' _ "$limit" "$program" 2>"$work/stderr"
  lines=$(grep -c '^not enough memory to [a-z]' "$work/stderr" || true)
  case $status in
  0) [ "$lines" -eq 0 ] || { cat "$work/stderr" >&2; fail "ulimit -v $limit: a memory line after a normal run"; } ;;
  3)
    [ "$lines" -eq 1 ] && tail -n 1 "$work/stderr" | grep -q '^not enough memory to [a-z]' ||
      { cat "$work/stderr" >&2; fail "ulimit -v $limit: status 3 without one last line naming memory"; }
    ;;
  *) cat "$work/stderr" >&2; fail "ulimit -v $limit: $outcome" ;;
  esac
  ! grep -qF 'Whoops' "$work/stderr" || fail "ulimit -v $limit: the crash dump's question"
  [ "$limit" -gt 360000 ] || [ "$status" -eq 3 ] || fail "ulimit -v $limit: $outcome, not 3"
done
