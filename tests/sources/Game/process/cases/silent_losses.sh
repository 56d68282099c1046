# silent_losses: the program beside a data.pak with one damaged part it can run without (the
# particle file, the menu's music (junk, noise, damaged), the balance constants, a level not played
# yet): it runs on, and stderr names the file and the reason in one line, once; a member that does
# not read whole is named once as damage to the package (a design size that is no size is no such
# part: the sizes are refused with their file and line, SizeManager.RefusesSizesTheGameCannotDrawWith)

pak="$(dirname "$program")/data.pak"
mkdir -p "$work/app" "$work/unpacked"
cp "${program_files[@]}" "$work/app/"
(cd "$work/unpacked" && cmake -E tar xf "$pak")
# Each case: the file damaged, how, and the line stderr must hold once.
while IFS='|' read -r file how line; do
  rm -rf "$work/app/data.pak" "$work/pack"
  cp -r "$work/unpacked" "$work/pack"
  case "$how" in
  junk) printf 'not what it should be' >"$work/pack/common/$file" ;;
  noise)
    # Bytes that are no sound, the same every run: a few of them look like
    # an MPEG frame's header.
    python3 -c 'import random, sys
r = random.Random(116)
open(sys.argv[1], "wb").write(bytes(r.getrandbits(8) for _ in range(100000)))' "$work/pack/common/$file"
    ;;
  esac
  (cd "$work/pack" && cmake -E tar cf "$work/app/data.pak" --format=zip common)
  case "$how" in
  flip | cut)
    python3 "$process_dir/damage_member.py" "$work/app/data.pak" "common/$file" "$how" ||
      fail "$file: the package could not be damaged"
    ;;
  esac
  # The game runs on until the line is there (the menu's music starts
  # once the splash has gone, however long its pictures take), and for
  # a damaged member until the damage is named too (by a read, or by the
  # package's check, which runs beside the game and may come later on a
  # busy machine), then it is asked to end.
  # The last case's lines go before the game starts: the background
  # start opens the file only when the shell has forked it, and a look
  # at the file before that would find the last case's lines.
  : >"$work/stderr"
  "$work/app/tibbolumo" 2>"$work/stderr" &
  pid=$!
  named() {
    if grep -qE "$line" "$work/stderr"; then
      case "$how" in
      flip | cut) grep -qxF "data.pak is damaged ($file): reinstall the game" "$work/stderr" && return 0 ;;
      *) return 0 ;;
      esac
    fi
    kill -0 "$pid" 2>/dev/null || { cat "$work/stderr" >&2; run_for_status wait "$pid"; fail "$file: the game ended ($outcome) without naming it"; }
    return 1
  }
  wait_until "$file to be named on stderr" named
  kill -0 "$pid" 2>/dev/null || { cat "$work/stderr" >&2; run_for_status wait "$pid"; fail "$file: the game did not run on: it ended ($outcome)"; }
  kill -TERM "$pid"
  run_for_status wait "$pid"
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$file, $how: $outcome after SIGTERM"; }
  count=$(grep -cE "$line" "$work/stderr" || true)
  [ "$count" = 1 ] || { cat "$work/stderr" >&2; fail "$file: \"$line\" on stderr $count times, not once"; }
  # A member whose bytes do not match its checksum is named as damage to
  # the package, once, whether the package's check or a read found it.
  damage="data.pak is damaged ($file): reinstall the game"
  count=$(grep -cxF "$damage" "$work/stderr" || true)
  case "$how" in
  flip | cut) [ "$count" = 1 ] || { cat "$work/stderr" >&2; fail "$file, $how: \"$damage\" on stderr $count times, not once"; } ;;
  *) [ "$count" = 0 ] || { cat "$work/stderr" >&2; fail "$file, $how: damage named that is not there"; } ;;
  esac
done <<'CASES'
data/game/fx.ptc|junk|^mp::ParticleSystem::load_file: .*fx\.ptc: 
data/game/fx.ptc|flip|^mp::ParticleSystem::load_file: .*fx\.ptc: 
data/music/main_theme.mp3|junk|^vexo::noise::MusicPlayer: the track ".*main_theme" is silent: data/music/main_theme\.mp3: no MPEG audio frames
data/music/main_theme.mp3|noise|^vexo::noise::MusicPlayer: the track ".*main_theme" is silent: data/music/main_theme\.mp3: no MPEG audio frames
data/music/main_theme.mp3|flip|^vexo::noise::MusicPlayer: the track ".*main_theme" is silent
data/music/main_theme.mp3|cut|^vexo::noise::MusicPlayer: the track ".*main_theme" is silent
data/levels/level1.xml|flip|^data\.pak is damaged \(data/levels/level1\.xml\): reinstall the game$
data/balance.xml|junk|^Balance: data/balance\.xml not read, the built-in constants stay: 
CASES
