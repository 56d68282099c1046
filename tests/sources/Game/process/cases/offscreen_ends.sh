# offscreen_ends: on the offscreen driver, chosen with SDL_VIDEODRIVER, the game runs without a
# display and ends with status 0, its profile saved, whichever way it is ended: its own exit
# (VEXO_QUIT_AFTER_FRAMES), SIGTERM, SIGHUP; a start on the display while it runs says on stderr
# that the game runs (its process) on a driver that shows nothing, makes no window and ends with 0

for way in frames TERM HUP; do
  rm -rf "$work/data" "$run"
  mkdir -p "$work/data" "$run"
  chmod 700 "$run"
  if [ "$way" = frames ]; then
    run_for_status env -u DISPLAY -u VEXO_NO_DIALOGS SDL_VIDEODRIVER=offscreen VEXO_QUIT_AFTER_FRAMES=60 \
      timeout 180 "$program" 2>"$work/stderr"
  else
    env -u DISPLAY SDL_VIDEODRIVER=offscreen "$program" 2>"$work/stderr" &
    pid=$!
    wait_until "the game to publish its window" published
    if [ "$way" = TERM ]; then
      # A start on the display meanwhile cannot show that game: it says
      # so, naming the process and the driver, and ends with 0.
      run_for_status timeout 120 "$program" 2>"$work/second.stderr"
      [ "$status" -eq 0 ] || { cat "$work/second.stderr" >&2; fail "the second start: $outcome"; }
      grep -qxF "TibboLumo runs already (process $pid) on the video driver \"offscreen\", which shows its window to nobody: this start cannot raise it, and ends (end that process to play here)" \
        "$work/second.stderr" || { cat "$work/second.stderr" >&2; fail "the second start did not say why it ends"; }
      ! windows | grep -q . || fail "the second start made a window"
    fi
    kill -"$way" "$pid"
    run_for_status wait "$pid"
  fi
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$way: $outcome"; }
  [ -f "$profile" ] || fail "$way: no profile saved"
done
