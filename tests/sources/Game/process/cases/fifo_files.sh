# fifo_files: a FIFO as the profile, then as the video settings: the game shows its window and ends
# with 0 on SIGTERM; the FIFO profile is kept as profile.dat.bad beside the saved one, the video
# settings' FIFO stays

# Where the game looks for its video settings: %local_appdata% (the
# application's folder in the data folder) and the window's caption.
settings="$work/data/TibboLumo/TibboLumo/videosettings.ini"
for fifo in "$profile" "$settings"; do
  rm -rf "$work/data"
  mkdir -p "$(dirname "$fifo")"
  mkfifo "$fifo"
  "$program" 2>"$work/stderr" &
  pid=$!
  wait_window "${desktop_width}x${desktop_height}\\+0\\+0"
  terminate "$pid"
  [ -f "$profile" ] || { cat "$work/stderr" >&2; fail "$(basename "$fifo"): no profile saved"; }
  if [ "$fifo" = "$profile" ]; then
    [ -p "$profile.bad" ] || fail "the FIFO profile is not kept as profile.dat.bad"
    grep -qxF "Profile $profile is not a file: kept as $profile.bad" "$work/stderr" ||
      { cat "$work/stderr" >&2; fail "no line says that the profile is not a file"; }
  else
    [ -p "$settings" ] || fail "the video settings' FIFO was touched"
  fi
done
