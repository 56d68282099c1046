# unpublished_window: the runtime folder on a tmpfs with no room for the window's entry (a mount of
# the case's own, which only root may make: else skipped, 77): the game shows its window and says on
# stderr that the window could not be published; a second start says at once that the game runs and
# why its window cannot be raised, and ends with 0 (not after the whole wait, with 5)

runtime="$work/runtime"
mkdir -p "$runtime"
# Lazily: a game just killed may still hold its socket there.
trap 'end_jobs "$?"; umount -l "$runtime" 2>/dev/null || true; rm -rf "$run"' EXIT
# Room for the folder of the published windows and the game's socket,
# none for its entry.
mount -t tmpfs -o size=64k,nr_inodes=3,mode=700 none "$runtime" 2>/dev/null ||
  { echo "skipped: no tmpfs can be mounted"; exit 77; }
export XDG_RUNTIME_DIR="$runtime"
"$program" 2>"$work/first.err" &
game=$!
wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+"
says_unpublished() { grep -q "^The program's window could not be published for the user's other programs (.*No space left on device): another start cannot find it to raise it\$" "$work/first.err"; }
wait_until "the game to say that its window could not be published" says_unpublished
VEXO_INSTANCE_WAIT_SECONDS=60 run_for_status timeout 120 "$program" 2>"$work/second.err"
[ "$status" -eq 0 ] || { cat "$work/second.err" >&2; fail "the second start ended ($outcome)"; }
grep -qx "TibboLumo runs already (process $game), but its window could not be published (.*No space left on device): this start cannot raise it, and ends" "$work/second.err" ||
  { cat "$work/second.err" >&2; fail "the second start's line"; }
[ "$(windows | wc -l)" -eq 1 ] || fail "$(windows | wc -l) windows"
terminate "$game"
