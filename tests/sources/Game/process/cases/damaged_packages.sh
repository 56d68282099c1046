# damaged_packages: the program beside a damaged data.pak (cut, emptied, or without one of the files
# it cannot start without), in a scripted run (VEXO_QUIT_AFTER_FRAMES alone, then VEXO_NO_DIALOGS
# alone): it ends by itself with the error's lines and its box's caption on stderr and the exit code
# of that caption (1 for a bad resource, 2 otherwise)

pak="$(dirname "$program")/data.pak"
mkdir -p "$work/app" "$work/unpacked"
cp "${program_files[@]}" "$work/app/"
(cd "$work/unpacked" && cmake -E tar xf "$pak")
# data.pak without the file given, packed again from the unpacked tree.
without() {
  rm -rf "$work/app/data.pak" "$work/pack"
  cp -r "$work/unpacked" "$work/pack"
  rm "$work/pack/common/$1"
  (cd "$work/pack" && cmake -E tar cf "$work/app/data.pak" --format=zip common)
}
size=$(stat -c %s "$pak")
for variant in cut emptied data/tibbolumo.game data/flow/tibbolumo.flow data/strings/en.strings \
               data/levels/levels.list data/settings.xml data/sounds/sounds.xml data/fonts/DejaVuSans.ttf; do
  case "$variant" in
  cut) head -c $((size / 2)) "$pak" >"$work/app/data.pak" ;;
  emptied) : >"$work/app/data.pak" ;;
  *) without "$variant" ;;
  esac
  for scripted in VEXO_QUIT_AFTER_FRAMES=100000 VEXO_NO_DIALOGS=1; do
    run_for_status env -u VEXO_NO_DIALOGS "$scripted" timeout 120 "$work/app/tibbolumo" 2>"$work/stderr"
    case "$status" in
    1) caption='catch(const GluckBadResource &gluck)' ;;
    2) caption='catch(const Gluck &gluck)' ;;
    *) cat "$work/stderr" >&2; fail "$variant, $scripted: $outcome" ;;
    esac
    grep -q '^Description: ' "$work/stderr" || { cat "$work/stderr" >&2; fail "$variant, $scripted: no error on stderr"; }
    grep -qF "$caption: In: " "$work/stderr" || { cat "$work/stderr" >&2; fail "$variant, $scripted: no box text on stderr"; }
  done
done
[ -z "$(windows)" ] || fail "a window outlived a failed start"
