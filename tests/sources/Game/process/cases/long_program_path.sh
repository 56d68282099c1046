# long_program_path: the program and its data.pak in a folder whose path is longer than the system
# handles (PATH_MAX), started from there: it ends by itself with status 1 and says that the
# program's folder is not known, not that data.pak is missing as "/data.pak"

# 21 folders of 200 letters: over 4200 bytes, entered one at a time.
part=$(printf 'd%.0s' $(seq 1 200))
deep() {
  cd "$work"
  for _ in $(seq 1 21); do
    mkdir -p "$part"
    cd "$part"
  done
}
(
  deep
  for file in "${program_files[@]}"; do ln "$file" . 2>/dev/null || cp "$file" .; done
  ln "$(dirname "$program")/data.pak" . 2>/dev/null || cp "$(dirname "$program")/data.pak" .
  VEXO_QUIT_AFTER_FRAMES=30 run_for_status timeout 180 "./$(basename "$program")" 2>"$work/stderr"
  [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "$outcome"; }
)
grep -q "^Description: The program's folder is not known, so its data.pak cannot be found: " "$work/stderr" ||
  { cat "$work/stderr" >&2; fail "no line says that the program's folder is not known"; }
! grep -q '/data.pak' "$work/stderr" || { cat "$work/stderr" >&2; fail "data.pak named as /data.pak"; }
