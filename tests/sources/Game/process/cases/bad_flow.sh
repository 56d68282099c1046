# bad_flow: a data.pak whose screen flow starts at an entry it does not have:
# the game could never show anything, so it ends by itself as for any bad
# resource (exit 1, the error's lines and its box's caption on stderr),
# naming the flow file and the entry, and leaves no window behind. The bound
# only stops a game that would run on with an empty window.

unpack_program
sed -i 's/<Flow Start="[^"]*"/<Flow Start="Nowhere"/' "$pack/common/data/flow/tibbolumo.flow"
grep -qF '<Flow Start="Nowhere"' "$pack/common/data/flow/tibbolumo.flow" || fail "no start entry to change"
repack_program
run_for_status timeout -s KILL 120 "$program" 2>"$work/stderr"
[ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "$outcome"; }
[ "$(grep -c -F -x -e 'In: game::services::ScreenSwitcher::Start' \
     -e 'Description: the start entry "Nowhere" is no entry of the flow' \
     -e 'Resource: data/flow/tibbolumo.flow' "$work/stderr")" -ge 3 ] ||
  { cat "$work/stderr" >&2; fail "the error's lines are missing"; }
grep -qF 'catch(const GluckBadResource &gluck)' "$work/stderr" || { cat "$work/stderr" >&2; fail "no box"; }
[ -z "$(windows)" ] || fail "a window outlived the failed start"
