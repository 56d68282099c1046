# missing_names: a data.pak whose scene or controls lack a name the game's code needs, its flow
# starting on that screen: the completion screen's animation root renamed, and the level
# selection's scroll target misspelt. The game ends by itself as for any bad resource (exit 1,
# the error's lines and its box's caption on stderr), naming the file (and line) and the name;
# never by a signal (the first ended by SIGSEGV at its first frame, the second at the first drag).

unpack_program
cp -r "$pack" "$work/unpacked"
# Each case: the entry the flow starts at, the member changed (FROM becomes TO), then the
# "Resource: " and "Description: " lines stderr must hold (fixed strings).
while IFS='|' read -r start member from to resource description; do
  rm -rf "$pack"
  cp -r "$work/unpacked" "$pack"
  sed -i "s/<Flow Start=\"[^\"]*\"/<Flow Start=\"$start\"/" "$pack/common/data/flow/tibbolumo.flow"
  grep -qF "<Flow Start=\"$start\"" "$pack/common/data/flow/tibbolumo.flow" || fail "$start: no start entry to change"
  grep -qF "$from" "$pack/common/$member" || fail "$member holds no $from"
  python3 - "$pack/common/$member" "$from" "$to" <<'EDIT'
import sys
path, before, after = sys.argv[1:4]
text = open(path, encoding="utf-8").read()
open(path, "w", encoding="utf-8").write(text.replace(before, after, 1))
EDIT
  repack_program
  VEXO_QUIT_AFTER_FRAMES=600 run_for_status timeout -s KILL 120 "$program" 2>"$work/stderr"
  [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "$start: $outcome"; }
  grep -qxF "Resource: $resource" "$work/stderr" || { cat "$work/stderr" >&2; fail "$start: $resource is not named"; }
  grep -qxF "Description: $description" "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "$start: no \"$description\""; }
  grep -qF 'catch(const GluckBadResource &gluck)' "$work/stderr" || { cat "$work/stderr" >&2; fail "$start: no box"; }
done <<'CASES'
GameComplete|data/screens/complete.scene|Name="AnimRoot"|Name="AnimRot"|data/screens/complete.scene|data/screens/complete.scene: no node "AnimRoot", which GameCompleteScreen needs: without it the screen never shows what it holds
LevelSelect|data/levelselect/levelselect.controls|<Target Value="ScrollTarget"/>|<Target Value="ScrollTarge"/>|data/levelselect/levelselect.controls|data/levelselect/levelselect.controls:7: <Target> of the control "scroll": "ScrollTarge" is no node of the scenes the controls are over
CASES
[ -z "$(windows)" ] || fail "a window outlived a refused screen"
