# stranger_ids: two cases that act as a user the password database does not know, at the same time
# (two build trees tested at once, each with a case of such a user): each takes a user id of its
# own, and so a /tmp/vexo-windows-<uid> of its own

# Each place in a shell of its own that holds it (its user's id in the file
# given) until $work/release exists; whatever way the case ends, they are
# let go and removed.
trap 'touch "$work/release"; wait; xargs -r rm -rf <"$work/places" 2>/dev/null || true; rm -rf "$run"' EXIT
: >"$work/places"
hold_place() {
  (
    stranger_place "stranger-ids-$1"
    echo "$place" >>"$work/places"
    echo "$user" >"$work/$1.tmp"
    mv "$work/$1.tmp" "$work/$1"
    until [ -e "$work/release" ]; do sleep 0.1; done
  ) &
}
taken() { [ -s "$work/$1" ]; }
hold_place first
first=$!
wait_until "the first place" taken first
hold_place second
second=$!
wait_until "the second place" taken second
[ "$(cat "$work/first")" != "$(cat "$work/second")" ] || fail "both took the user $(cat "$work/first")"
touch "$work/release"
for holder in "$first" "$second"; do
  run_for_status wait "$holder"
  [ "$status" -eq 0 ] || fail "a place's holder ended ($outcome)"
done
