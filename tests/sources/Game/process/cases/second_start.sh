# second_start: a second start while one runs exits 0 at once: no window, no profile written

"$program" &
pid=$!
wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+"
# The first start's profile as it holds it (made empty with its lock, not
# yet saved).
before=$(stat -c %i:%s "$profile" 2>/dev/null || echo none)
# It ends by itself (a generous limit: how fast is not this check's
# business, and a busy machine is slow).
start=$(date +%s%N)
run_for_status timeout 120 "$program"
took=$((($(date +%s%N) - start) / 1000000))
[ "$status" -ne 124 ] || fail "gave up waiting for the second start to end after $took ms"
[ "$status" -eq 0 ] || fail "second start ended ($outcome)"
[ "$(windows | wc -l)" -eq 1 ] || fail "more than one window"
[ "$(stat -c %i:%s "$profile" 2>/dev/null || echo none)" = "$before" ] && [ ! -s "$profile" ] ||
  fail "the second start wrote the profile"
terminate "$pid"
[ -s "$profile" ] || fail "the first start saved no profile"
