# stranger_locks_go: a case that acts as users the password database does not know (stranger_ids,
# run whole, as ctest runs it) leaves none of the lock files by which it took their ids in /tmp

run_for_status env -u GAME_PROCESS_CASE bash "$process_dir/process_check.sh" stranger_ids "$program" "$work/inner" \
  "$tests_program" 2>"$work/inner.err"
[ "$status" -ne 77 ] || { echo "skipped: $(tail -n 1 "$work/inner.err")"; exit 77; }
[ "$status" -eq 0 ] || { cat "$work/inner.err" >&2; fail "stranger_ids ended ($outcome)"; }
[ -f "$work/inner/stranger-locks" ] || fail "stranger_ids names no lock file it took"
[ "$(wc -l <"$work/inner/stranger-locks")" -eq 2 ] || fail "stranger_ids took $(wc -l <"$work/inner/stranger-locks") ids"
# A file under the name that holds another mark now was taken by another case
# (of this run or of another build tree) after this one's had ended.
while read -r file mark; do
  [ "$(cat "$file" 2>/dev/null)" != "$mark" ] || fail "$file is left"
done <"$work/inner/stranger-locks"
