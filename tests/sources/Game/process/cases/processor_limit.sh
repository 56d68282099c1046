# processor_limit: under a processor-time limit (ulimit -St) the game, kept busy, ends at the
# limit's first signal (SIGXCPU) with one line saying so, status 0 and its profile saved, not killed
# with a core dump (status 152)

# A scripted run long enough to pass a limit of 2 s of processor time
# (the renderer alone uses a core and more); its output goes through
# pipes.
limited_run() { (ulimit -St 2 && exec env VEXO_QUIT_AFTER_FRAMES=100000 timeout 180 "$program" 2>&1 >/dev/null) | cat; }
run_for_status limited_run >"$work/stderr"
[ "$status" -ne 152 ] || { cat "$work/stderr" >&2; fail "killed by SIGXCPU (status 152)"; }
[ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$outcome"; }
[ "$(grep -c '^The processor time limit of the process (ulimit -t) is reached: saving and ending$' "$work/stderr")" = 1 ] ||
  { cat "$work/stderr" >&2; fail "no single line says that the processor time limit was reached"; }
