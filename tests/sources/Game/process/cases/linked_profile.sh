# linked_profile: one profile, one game, where only one of two data folders reaches it through a
# link (the profile's folder a link to the other's, or profile.dat a link to the other's file),
# whichever start comes first: the plain start and the linked one, each with a runtime folder of its
# own (they find each other's window only through the instance lock); while the first runs, each
# later start (one the other way, one the same way) raises it and ends with 0 and nothing on stderr
# within 15 s; the first then ends within 3 s of its SIGTERM, with 0, its profile saved whole

mark="TIBBOLUMO_CASE=$run"
mkdir -m 700 "$run/a" "$run/b" "$run/c"
for link in folder file; do
  for order in plain_first linked_first; do
    label="$link link, $order"
    rm -rf "$work/plain" "$work/linked"
    mkdir -p -m 700 "$work/plain/TibboLumo/tibbolumo" "$work/linked/TibboLumo"
    if [ $link = folder ]; then
      ln -s "$work/plain/TibboLumo/tibbolumo" "$work/linked/TibboLumo/tibbolumo"
    else
      mkdir -m 700 "$work/linked/TibboLumo/tibbolumo"
      ln -s "$work/plain/TibboLumo/tibbolumo/profile.dat" "$work/linked/TibboLumo/tibbolumo/profile.dat"
    fi
    plain_env=(XDG_DATA_HOME="$work/plain" XDG_RUNTIME_DIR="$run/a")
    linked_env=(XDG_DATA_HOME="$work/linked" XDG_RUNTIME_DIR="$run/b")
    if [ $order = plain_first ]; then
      first_env=("${plain_env[@]}") other_env=("${linked_env[@]}")
    else
      first_env=("${linked_env[@]}") other_env=("${plain_env[@]}")
    fi
    env "$mark" "${first_env[@]}" "$program" 2>"$work/first.err" &
    game=$!
    shown() { [ "$(marked_windows | wc -l)" -ge 1 ]; }
    wait_until "$label: the game's window" shown
    later_start_raises "$label, the other way" "${other_env[@]}"
    # The same data folder as the first, with a runtime folder of its own.
    later_start_raises "$label, the same way" "${first_env[0]}" XDG_RUNTIME_DIR="$run/c"
    kill -0 "$game" 2>/dev/null || { cat "$work/first.err" >&2; still_running "$game" "$label: the game"; }
    [ "$(marked_windows | wc -l)" -eq 1 ] || fail "$label: $(marked_windows | wc -l) windows"
    began=$EPOCHREALTIME
    kill -TERM "$game"
    run_for_status wait "$game"
    took=$(since "$began")
    [ "$status" -eq 0 ] || { cat "$work/first.err" >&2; fail "$label: the game ended ($outcome)"; }
    awk -v took="$took" 'BEGIN { exit !(took < 3) }' ||
      { cat "$work/first.err" >&2; fail "$label: the game took $took s to end after its SIGTERM"; }
    [ "$(profile_fields "$work/plain/TibboLumo/tibbolumo/profile.dat")" != none ] ||
      { cat "$work/first.err" >&2; fail "$label: no whole profile saved"; }
    [ -L "$work/linked/TibboLumo/tibbolumo" ] || [ -L "$work/linked/TibboLumo/tibbolumo/profile.dat" ] ||
      fail "$label: the link was replaced"
  done
done
