# bad_game_file: a game file that does not read: exit 1, the error's lines on stderr, the box left
# out only for "Starter"

# A data.pak whose game file is not a game file.
unpack_program
printf '<Flow Start="Title"/>' >"$pack/common/data/tibbolumo.game"
repack_program
for command_line in "Starter" "starter" " Starter" "Starter x"; do
  # "Starter x" is given as two arguments, joined into one command line.
  if [ "$command_line" = "Starter x" ]; then
    run_for_status "$program" Starter x 2>"$work/stderr"
  else
    run_for_status "$program" "$command_line" 2>"$work/stderr"
  fi
  [ "$status" -eq 1 ] || fail "\"$command_line\": $outcome"
  [ "$(grep -c -F -x -e 'In: TibboLumoApplication::DoInitialize' -e 'Description: Failed to load root game resource: data/tibbolumo.game:1: element <Flow> is not taken here' \
       -e 'Resource: data/tibbolumo.game' "$work/stderr")" -ge 3 ] || { cat "$work/stderr" >&2; fail "\"$command_line\": the error's lines are missing"; }
  if [ "$command_line" = "Starter" ]; then
    ! grep -qF 'catch(const GluckBadResource &gluck)' "$work/stderr" || fail "\"Starter\" showed the box"
  else
    grep -qF 'catch(const GluckBadResource &gluck)' "$work/stderr" || fail "\"$command_line\" showed no box"
  fi
done
[ -z "$(windows)" ] || fail "a window outlived the failed start"
