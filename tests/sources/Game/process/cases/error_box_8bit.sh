# error_box_8bit: the error box of a start without data.pak on an X server of the case's own whose
# screen has 8 bits (a colour map, no true colours): it is drawn in colours that show, light text
# and a button of its own grey on a dark ground (where SDL's colours taken as pixel values drew the
# button and its label black on black); SIGTERM ends the game with status 1
# ctest: RESOURCE_LOCK own_x_server

mkdir -p "$work/app"
cp "${program_files[@]}" "$work/app/"
start_xvfb -screen 0 1024x768x8 -noreset || fail "no X server of the case's own"
env -u VEXO_NO_DIALOGS "$work/app/tibbolumo" 2>"$work/stderr" &
pid=$!
box_id() { xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "catch(const .*/\1/p' | head -n 1; }
box_up() { [ -n "$(box_id)" ]; }
wait_until "the error box" box_up
# The box's colours as the screen shows them, through the colour map its
# picture comes with: light text, a grey button and a dark ground.
box_shows() {
  local shown
  shown=$(xwd -silent -id "$(box_id)" 2>/dev/null | python3 -I -S "$process_dir/xwd_colours.py") || return 1
  awk '$1 == "?" { next }
       { lo = $1; hi = $1
         for (i = 2; i <= 3; i++) { if ($i < lo) lo = $i; if ($i > hi) hi = $i }
         n++
         if (lo > 170) light = 1
         if (hi < 80) dark = 1
         if (lo >= 80 && hi <= 150 && hi - lo < 30) grey = 1 }
       END { exit !(light && dark && grey && n >= 4) }' <<<"$shown"
}
wait_until "the error box drawn in colours that show (light text, a grey button, a dark ground)" box_shows
kill -TERM "$pid"
run_for_status wait "$pid"
[ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "$outcome"; }
grep -qF "Description: The game's data package is missing" "$work/stderr" ||
  { cat "$work/stderr" >&2; fail "the box's text is not on stderr"; }
stop_xvfb
