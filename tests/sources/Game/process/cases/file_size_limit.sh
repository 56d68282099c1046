# file_size_limit: under `ulimit -f 0` (every write to a file fails) a scripted run goes to its end,
# not killed by SIGXFSZ: one stderr line says that the profile was not saved (File too large), and
# no temporary file is left, of the profile or of the published window

# Its output goes through pipes, which no file-size limit covers.
limited_run() {
  (ulimit -f 0 && exec env -u VEXO_NO_DIALOGS VEXO_QUIT_AFTER_FRAMES=60 timeout 180 "$program" 2>&1 >/dev/null) | cat
}
run_for_status limited_run >"$work/stderr"
[ "$status" -ne 153 ] || { cat "$work/stderr" >&2; fail "killed by SIGXFSZ (status 153)"; }
[ "$status" -lt 124 ] || { cat "$work/stderr" >&2; fail "$outcome"; }
! grep -q '^Description: ' "$work/stderr" || { cat "$work/stderr" >&2; fail "the game did not start"; }
grep -q "^Profile not saved to $profile: .*File too large\$" "$work/stderr" ||
  { cat "$work/stderr" >&2; fail "no line says that the profile was not saved"; }
left=$(find "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" -name '*.tmp*')
[ -z "$left" ] || fail "left behind: $left"
