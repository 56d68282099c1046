# named_failures: a start that cannot show the game says what failed: the video driver
# SDL_VIDEODRIVER names, the X server of a DISPLAY where none runs with SDL's own words (exit 1),
# the OpenGL version found against the one needed (exit 2, the caption of a failed start), an OpenGL
# driver that does not load (LIBGL_DRIVERS_PATH, GALLIUM_DRIVER naming none) as such, with the
# variable that chose it, never as a window destroyed by another program (exit 2), the missing
# data.pak and where it was looked for (exit 1)

mkdir -p "$work/app"
cp "${program_files[@]}" "$work/app/"
while IFS='|' read -r how expected line; do
  case "$how" in
  driver) run_for_status env SDL_VIDEODRIVER=bogus timeout 120 "$program" 2>"$work/stderr" ;;
  server) run_for_status env -u SDL_VIDEODRIVER DISPLAY=:987 timeout 120 "$program" 2>"$work/stderr" ;;
  package) VEXO_NO_DIALOGS=1 run_for_status timeout 120 "$work/app/tibbolumo" 2>"$work/stderr" ;;
  # Mesa's drivers offer no more than the version this names: a driver too
  # old for the game, on any machine with Mesa.
  opengl) MESA_GL_VERSION_OVERRIDE=2.1 run_for_status timeout 120 "$program" 2>"$work/stderr" ;;
  # An OpenGL driver that does not load: Mesa's library then asks the X
  # server to draw, which refuses.
  gl_drivers) LIBGL_DRIVERS_PATH=/nonexistent run_for_status timeout 120 "$program" 2>"$work/stderr" ;;
  gallium) GALLIUM_DRIVER=nosuch run_for_status timeout 120 "$program" 2>"$work/stderr" ;;
  esac
  [ "$status" -eq "$expected" ] || { cat "$work/stderr" >&2; fail "$how: $outcome"; }
  grep -qE "$line" "$work/stderr" || { cat "$work/stderr" >&2; fail "$how: no \"$line\""; }
  ! grep -qF 'set DISPLAY' "$work/stderr" || { cat "$work/stderr" >&2; fail "$how: told to set DISPLAY"; }
  ! grep -qiE 'destroyed (from outside|by another program)' "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "$how: told as a window destroyed by another program"; }
done <<CASES
driver|1|^no display: the video driver "bogus" named by SDL_VIDEODRIVER did not start: 
server|1|^no display: the X server of the display ":987" \\(DISPLAY\\) did not accept the connection: .+ \\(SDL: .+\\)$
opengl|2|^Description: No rendering hardware could be started: OpenGL 2\\.1 .+ found, OpenGL 3\\.3 core needed\$
gl_drivers|2|^Description: No rendering hardware could be started: the OpenGL driver did not start: .*LIBGL_DRIVERS_PATH=/nonexistent.*OpenGL 3\\.3 core needed\$
gallium|2|^Description: No rendering hardware could be started: the OpenGL driver did not start: .*GALLIUM_DRIVER=nosuch.*OpenGL 3\\.3 core needed\$
package|1|^Description: The game's data package is missing: no data\\.pak in the program's folder\$
CASES
grep -qxF "Resource: $work/app/data.pak" "$work/stderr" || { cat "$work/stderr" >&2; fail "package: not named with its path"; }
