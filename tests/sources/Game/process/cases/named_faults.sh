# named_faults: the program beside a data.pak damaged so that it cannot start (cut, emptied or a
# folder, a font's face file or the splash picture that does not read whole, an empty font file),
# in a scripted run: exit 1 as a bad resource, and the lines on stderr name the innermost file at
# fault (the package itself when it is not a readable ZIP, with the remedy: reinstall the game); a
# member that does not read whole is also named as damage to the package ("data.pak is damaged
# (FILE): reinstall the game")

pak="$(dirname "$program")/data.pak"
mkdir -p "$work/app" "$work/unpacked"
cp "${program_files[@]}" "$work/app/"
(cd "$work/unpacked" && cmake -E tar xf "$pak")
# Each case: how the package is damaged, then the "Resource: " line and
# the "Description: " line stderr must hold (extended expressions). A
# member whose stored bytes no longer match its checksum (flip: one byte
# flipped; cut: its bytes end halfway, its entry kept) is also named as
# damage to the package, in the package's own line.
while IFS='|' read -r how resource description; do
  rm -rf "$work/pack" "$work/app/data.pak"
  cp -r "$work/unpacked" "$work/pack"
  case "$how" in
  empty:*) : >"$work/pack/common/${how#empty:}" ;;
  esac
  (cd "$work/pack" && cmake -E tar cf "$work/app/data.pak" --format=zip common)
  size=$(stat -c %s "$work/app/data.pak")
  case "$how" in
  cut) head -c $((size / 2)) "$work/app/data.pak" >"$work/cut.pak" && mv "$work/cut.pak" "$work/app/data.pak" ;;
  emptied) : >"$work/app/data.pak" ;;
  folder) rm "$work/app/data.pak" && mkdir "$work/app/data.pak" ;;
  flip:* | cut:*)
    python3 "$process_dir/damage_member.py" "$work/app/data.pak" "common/${how#*:}" "${how%%:*}" ||
      fail "$how: the package could not be damaged"
    ;;
  esac
  VEXO_QUIT_AFTER_FRAMES=100000 run_for_status timeout 180 "$work/app/tibbolumo" 2>"$work/stderr"
  [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "$how: $outcome"; }
  grep -qxE "Resource: $resource" "$work/stderr" || { cat "$work/stderr" >&2; fail "$how: $resource is not named"; }
  grep -qxE "Description: $description" "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "$how: no \"$description\""; }
  grep -qF 'catch(const GluckBadResource &gluck): In: ' "$work/stderr" || { cat "$work/stderr" >&2; fail "$how: no box"; }
  case "$how" in
  flip:* | cut:*)
    grep -qxF "data.pak is damaged (${how#*:}): reinstall the game" "$work/stderr" ||
      { cat "$work/stderr" >&2; fail "$how: the package's damage is not named"; }
    ;;
  *)
    ! grep -q 'is damaged' "$work/stderr" || { cat "$work/stderr" >&2; fail "$how: damage named that is not there"; }
    ;;
  esac
done <<'CASES'
cut|/.*/app/data\.pak|Not a readable ZIP: .+: reinstall the game
emptied|/.*/app/data\.pak|Not a readable ZIP: .+: reinstall the game
folder|/.*/app/data\.pak|Not a readable ZIP: .+: reinstall the game
flip:data/fonts/DejaVuSans.ttf|data/fonts/DejaVuSans\.ttf|Failed to load TrueType font face\.
cut:data/fonts/DejaVuSans.ttf|data/fonts/DejaVuSans\.ttf|Failed to load TrueType font face\.
flip:data/splash/logo2.png|data/splash/logo2|Couldn't load texture "data/splash/logo2": .+
cut:data/splash/logo2.png|data/splash/logo2|Couldn't load texture "data/splash/logo2": .+
empty:data/fonts/title.font|data/fonts/title\.font|load\(\) failed
CASES
[ -z "$(windows)" ] || fail "a window outlived a failed start"
