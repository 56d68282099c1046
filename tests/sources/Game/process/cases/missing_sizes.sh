# missing_sizes: a game file without a window and no design sizes: exit 2

# A data.pak with a game file that names no sizes, and no sizes file.
unpack_program
printf '<Game><ScreenFlow><Resource Path="data/flow/tibbolumo.flow"/></ScreenFlow></Game>' \
  >"$pack/common/data/tibbolumo.game"
rm -f "$pack/common/data/sizes.xml"
repack_program
run_for_status "$program" Starter 2>"$work/stderr"
[ "$status" -eq 2 ] || { cat "$work/stderr" >&2; fail "$outcome"; }
grep -qxF 'In: SizeManager::SizeManager' "$work/stderr" || { cat "$work/stderr" >&2; fail "not the design sizes' error"; }
