# picture_shape: fullscreen on X servers of the case's own whose screens are 16:9 (1920 x 1080),
# 16:10 (1680 x 1050) and 5:4 (1280 x 1024): the game's 4:3 picture keeps its shape, as large as
# fits and centred, with black bars beside it or above and below it (the main menu's play button is
# round and as wide as the picture's scale makes it); a tap where the button shows opens the level
# selection
# ctest: RESOURCE_LOCK own_x_server

# Screens of three shapes; the game's picture is 4:3 (1024 x 768).
for screen in 1920x1080 1680x1050 1280x1024; do
  width=${screen%x*} height=${screen#*x}
  start_xvfb -screen 0 "${screen}x24" || fail "no X server of the case's own"
  # The picture as large as fits, centred: its left, top, right, bottom.
  if [ $((width * 768)) -gt $((height * 1024)) ]; then
    shown_w=$(((height * 1024 * 2 + 768) / (768 * 2))) shown_h=$height
  else
    shown_w=$width shown_h=$(((width * 768 * 2 + 1024) / (1024 * 2)))
  fi
  left=$(((width - shown_w) / 2)) top=$(((height - shown_h) / 2))
  right=$((left + shown_w)) bottom=$((top + shown_h))
  # Black bars beside (or above and below) it, and the picture up to its
  # edges: two pixels either side of each edge.
  edges=()
  if [ "$left" -gt 0 ]; then
    edges+=(--black "0,0,$((left - 2)),$height" --lit "$((left + 2)),0,$((left + 3)),$height"
      --black "$((right + 2)),0,$width,$height" --lit "$((right - 3)),0,$((right - 2)),$height")
  fi
  if [ "$top" -gt 0 ]; then
    edges+=(--black "0,0,$width,$((top - 2))" --lit "0,$((top + 2)),$width,$((top + 3))"
      --black "0,$((bottom + 2)),$width,$height" --lit "0,$((bottom - 3)),$width,$((bottom - 2))")
  fi
  # A look a few times a second: the reader needs only Python's standard
  # library, so its start leaves out the site's packages (-I -S; their
  # start files cost a third of a look).
  seen() { xwd -silent -root 2>/dev/null | python3 -I -S "$process_dir/xwd_picture.py" "${edges[@]}" >"$work/seen"; }
  # The play button's green body is 176 of the picture's 1024 pixels wide.
  body=$(((176 * shown_w + 512) / 1024))
  # The menu is up once its play button stands still at its size (it
  # springs up from a dot, past its size and back): two looks alike, with
  # one side (the one the picture fits by, were it stretched the other
  # way) of the body's size.
  near() { [ $(($1 - body)) -le 3 ] && [ $((body - $1)) -le 3 ]; }
  steady() {
    local before w h
    before=$(head -n 1 "$work/seen" 2>/dev/null) || before=""
    seen && [ "$(head -n 1 "$work/seen")" = "$before" ] && [ "$before" != "button none" ] &&
      read -r _ w h _ _ <<<"$before" && { near "$w" || near "$h"; }
  }
  : >"$work/seen"
  rm -rf "$work/data/TibboLumo"
  write_profile "$profile" 3 0 1
  # The pointer waits in a corner, off the picture.
  xdotool mousemove 0 0
  "$program" 2>>"$work/stderr" &
  pid=$!
  deadline=$((SECONDS + 120))
  until steady; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      cp "$work/seen" "$work/seen.$screen"
      fail "on $screen: gave up waiting for the menu's play button to stand still after 120 s (seen: $(tr '\n' ' ' <"$work/seen"))"
    fi
    # A look costs a tenth of a second of processor time (a dump of the
    # whole screen, read by Python): about two a second tell a standing
    # button soon enough.
    sleep 0.5
  done
  read -r _ w h x y < <(head -n 1 "$work/seen")
  [ $((w - h)) -le 2 ] && [ $((h - w)) -le 2 ] || fail "on $screen the play button is $w x $h pixels, not round"
  near "$w" ||
    fail "on $screen the play button is $w pixels across, not $body as the picture as large as fits gives"
  if grep -q ' no$' "$work/seen"; then
    fail "on $screen (the picture at $left,$top to $right,$bottom) the bars are not black, or the picture stops short: $(grep ' no$' "$work/seen" | tr '\n' ' ')"
  fi
  # A tap where the button shows opens the level selection (its locked
  # levels' grey).
  xdotool mousemove "$x" "$y" click 1
  # (A look about twice a second, as above.)
  chosen() { sleep 0.4 && seen && [ "$(sed -n 's/^grey //p' "$work/seen")" -gt 400 ]; }
  wait_until "on $screen a tap on the play button at $x,$y to open the level selection (seen: $(tr '\n' ' ' <"$work/seen"))" chosen
  terminate "$pid"
  stop_xvfb
done
