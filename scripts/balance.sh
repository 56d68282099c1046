#!/usr/bin/env bash
# scripts/balance.sh [OPTION...] [GAMES] [LEVELS]
# The balance report: the catalogue's levels played by gameprobe's players on
# fresh seeds, for tuning the levels (not a check: CI keeps the fixed seeds of
# tools/gameprobe/balance.cmake). For each level of LEVELS ("1-7", "3,4",
# "2-3,6"; all by default) it plays GAMES games (200) with play:person and
# GAMES with play:random, and play:greedy once for each of 50 first-play
# delays spread evenly over 0 to 600 frames (a "frames:N" step before the
# play step, as the late-start checks do). The seeds are drawn from a master
# seed that the report prints; the same master seed, games and levels play
# the same games again (a level's seeds do not depend on the other levels
# asked for). The games run undrawn, as the balance checks run them, at
# 1024 x 768 on SDL's off-screen driver (no X server needed), in parallel:
# one probe per chunk of games, the chunk's games on consecutive seeds (the
# probe's "next") from a drawn first seed.
#
# It prints one table per level: for each player the games, the wins with
# their share and a 90 % Wilson interval, the average stars (with a 90 %
# interval), the shares of games that earned the time star and the score
# star (the score star when the score reaches the level file's starScore),
# and the share of the wins that earned all three stars.
#
#   -j N        probes at a time (default: nproc, which follows taskset)
#   -s SEED     master seed (default: $BALANCE_SEED, else a new one)
#   -p LIST     players, comma-separated (person,random,greedy)
#   -d N        greedy delays (50), spread over 0 to 600 frames
#   -c N        games per probe (5)
#   -l DIR      play DIR/levelN.xml (gameprobe --level-file) instead of the
#               built package's levels; stars are read from the same file
#   -o FILE     also write one line per game to FILE: level, player, seed,
#               delay (- for none), won or lost, score, stars, time
#   -g          check the balance goals (below) and mark each row: "miss"
#               when the measure breaks a goal, "near" when it meets it but
#               its 90 % interval reaches past the bound
#   -n          do not build gameprobe and the data package first
#   BUILD_DIR   the build (build/ of the tree); scripts/build.sh makes it
#
# The goals (-g): the person wins at least 93 % of levels 1 to 3 and 75 % of
# the later ones, with 1.6 to 2.5 stars on average on every level, and no
# level is won by it less often than a later one by more than 10 points;
# random clicking wins at most 40 % of levels 2 and 3 and 25 % of the later
# ones, with at most 1.0 star on average from level 2 on; the greedy player
# wins at least 90 % of its delays on every level. Stars mean something: where
# the person or random clicking wins 20 games or more, neither the time star
# nor the score star comes with more than 90 % of its wins, and three stars
# with at most half of them (the greedy player, the expert's line, may earn
# all three).
#
# Examples:
#   taskset -c 2-7 scripts/balance.sh                 # 200 games, all levels
#   scripts/balance.sh -g -s 4711 100 3               # level 3 again, goals marked
#   scripts/balance.sh -l /tmp/candidates 200 2,3     # level files of a search
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

usage() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

jobs="$(nproc)"
master="${BALANCE_SEED:-}"
players="person,random,greedy"
delays=50
chunk=5
levels_dir=""
games_out=""
goals=0
build_first=1
while getopts "j:s:p:d:c:l:o:gnh" opt; do
  case "$opt" in
    j) jobs="$OPTARG" ;;
    s) master="$OPTARG" ;;
    p) players="$OPTARG" ;;
    d) delays="$OPTARG" ;;
    c) chunk="$OPTARG" ;;
    l) levels_dir="$(cd "$OPTARG" && pwd)" ;;
    o) games_out="$OPTARG" ;;
    g) goals=1 ;;
    n) build_first=0 ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -le 2 ] || usage
games="${1:-200}"
level_list="${2:-}"
whole='^[0-9]+$'
for value in "$jobs" "$delays" "$chunk" "$games"; do
  [[ "$value" =~ $whole ]] || usage
done
[ "$jobs" -ge 1 ] && [ "$chunk" -ge 1 ] || usage
if [ -z "$master" ]; then
  master=$(( $(od -An -N4 -tu4 /dev/urandom) % 1000000000 ))
fi
[[ "$master" =~ $whole ]] || usage

# The levels: the catalogue's count by default.
catalogue="$root/content/data/levels/levels.list"
count=$(grep -c '<Level FileName=' "$catalogue")
[ -n "$level_list" ] || level_list="1-$count"
levels=()
IFS=',' read -ra parts <<<"$level_list"
for part in "${parts[@]}"; do
  if [[ "$part" =~ ^([0-9]+)-([0-9]+)$ ]]; then
    for ((l = BASH_REMATCH[1]; l <= BASH_REMATCH[2]; l++)); do levels+=("$l"); done
  elif [[ "$part" =~ $whole ]]; then
    levels+=("$part")
  else
    usage
  fi
done
for l in "${levels[@]}"; do
  if [ "$l" -lt 1 ] || [ "$l" -gt "$count" ]; then
    echo "balance: no level $l (the catalogue has $count)" >&2; exit 2
  fi
done
IFS=',' read -ra player_list <<<"$players"
for p in "${player_list[@]}"; do
  case "$p" in person | random | greedy) ;; *) echo "balance: no player $p" >&2; exit 2 ;; esac
done

level_file() {
  if [ -n "$levels_dir" ]; then echo "$levels_dir/level$1.xml"; else echo "$root/content/data/levels/level$1.xml"; fi
}
for l in "${levels[@]}"; do
  [ -f "$(level_file "$l")" ] || { echo "balance: no file $(level_file "$l")" >&2; exit 2; }
done

if [ "$build_first" = 1 ]; then
  [ -f "$build/build.ninja" ] || { echo "balance: no build in $build (run scripts/build.sh)" >&2; exit 1; }
  cmake --build "$build" --target gameprobe >/dev/null
fi
tool="$build/tests/gameprobe"
[ -x "$tool" ] || { echo "balance: no $tool" >&2; exit 1; }

# Seeds: a Park-Miller generator (whole numbers, the same on every machine)
# per level and player, started from the master seed, the level and the
# player, so that a level's seeds do not depend on the other levels played.
seed_state=1
seed_start() {
  seed_state=$(( (($1 % 2147483646) * 1000003 + $2 * 7919 + $3 * 104729) % 2147483646 + 1 ))
  local i
  for i in 1 2 3; do seed_next >/dev/null; done
}
seed_next() {
  seed_state=$(( seed_state * 48271 % 2147483647 ))
  next_seed=$(( 1000 + seed_state % 2000000000 ))
}

work="$(mktemp -d "${TMPDIR:-/tmp}/balance.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/out"

# The probes: one line each, "ID LEVEL PLAYER FIRST_SEED COUNT [DELAY...]".
probes="$work/probes"
: >"$probes"
id=0
for l in "${levels[@]}"; do
  for pi in "${!player_list[@]}"; do
    p="${player_list[$pi]}"
    seed_start "$master" "$l" "$pi"
    if [ "$p" = greedy ]; then
      n="$delays"
    else
      n="$games"
    fi
    for ((first = 0; first < n; first += chunk)); do
      size=$(( n - first < chunk ? n - first : chunk ))
      seed_next
      line="$id $l $p $next_seed $size"
      if [ "$p" = greedy ]; then
        for ((k = first; k < first + size; k++)); do
          line+=" $(( delays > 1 ? k * 600 / (delays - 1) : 0 ))"
        done
      fi
      echo "$line" >>"$probes"
      id=$((id + 1))
    done
  done
done

echo "balance: master seed $master; $games games per level for person and random, $delays greedy delays;" \
     "levels ${levels[*]}; $id probes, $jobs at a time"
echo "balance: again with: BALANCE_SEED=$master scripts/balance.sh${levels_dir:+ -l $levels_dir} -p $players -d $delays -c $chunk $games $level_list"

run_probe() {
  local id="$1" level="$2" player="$3" seed="$4" size="$5"
  shift 5
  local run="$work/run/$id"
  mkdir -p "$run/data" "$run/run"
  chmod 700 "$run/run"
  local steps=() k
  for ((k = 0; k < size; k++)); do
    [ "$k" -eq 0 ] || steps+=(next)
    steps+=(wait:level)
    if [ "$player" = greedy ]; then
      steps+=("frames:$1")
      shift
    fi
    steps+=("play:$player")
  done
  local file=()
  [ -z "$levels_dir" ] || file=(--level-file "$levels_dir/level$level.xml")
  (cd "$run" && XDG_DATA_HOME="$run/data" XDG_RUNTIME_DIR="$run/run" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=none \
     VEXO_NO_DIALOGS=1 LIBGL_ALWAYS_SOFTWARE=1 \
     "$tool" --size 1024x768 --seed "$seed" --level "$level" "${file[@]}" "${steps[@]}" \
     >"$work/out/$id.txt" 2>"$work/out/$id.err") || echo "status $?" >>"$work/out/$id.err"
  rm -rf "$run"
}
export -f run_probe
export work tool levels_dir

start=$(date +%s)
xargs -P "$jobs" -L 1 bash -c 'run_probe "$@"' _ <"$probes"
seconds=$(( $(date +%s) - start ))

# One line per game: level player seed delay result score stars time.
records="$work/games"
: >"$records"
failed=0
broken=0
while read -r pid level player seed size rest; do
  read -ra waits <<<"$rest"
  awk -v level="$level" -v player="$player" -v seed="$seed" -v waits="${waits[*]}" '
    BEGIN { n = split(waits, delay, " "); game = 0; current = seed }
    $2 == "seed" && $1 == 0 { current = $3; game = current - seed }
    $2 == "finished" {
      print level, player, current, (n ? delay[game + 1] : "-"), $3, $4, $5, $6
    }' "$work/out/$pid.txt" >>"$records"
  played=$(grep -c ' finished ' "$work/out/$pid.txt" || true)
  if [ "$played" -ne "$size" ]; then
    failed=$((failed + size - played))
    echo "balance: level $level $player from seed $seed: $played of $size games finished" >&2
    sed 's/^/  /' "$work/out/$pid.err" | head -5 >&2
  fi
  # A probe that ended with a status of its own (a crash at its end too) is
  # a failed run, whatever games it finished.
  ended=$(sed -n 's/^status //p' "$work/out/$pid.err" | tail -n 1)
  if [ -n "$ended" ]; then
    broken=$((broken + 1))
    how="status $ended"
    [ "$ended" -le 128 ] || how="killed by signal $((ended - 128)), SIG$(kill -l "$((ended - 128))" 2>/dev/null)"
    echo "balance: level $level $player from seed $seed: gameprobe ended ($how)" >&2
  fi
done <"$probes"
[ -z "$games_out" ] || cp "$records" "$games_out"

# Each level's goal and star settings, from the file played.
settings="$work/settings"
: >"$settings"
for l in "${levels[@]}"; do
  f="$(level_file "$l")"
  prop() {
    tr -d '\n\r' <"$f" | grep -o "<Property Name=\"$1\">[[:space:]]*<string>[^<]*</string>" |
      sed 's/.*<string>\([^<]*\)<.*/\1/' | head -1
  }
  echo "$l $(prop starCountGoal) $(prop starScore) $(prop starTime)" >>"$settings"
done

awk -v goals="$goals" -v seconds="$seconds" -v failed="$failed" -v broken="$broken" '
  function wilson(k, n, side,   p, z, d, c, h) {
    if (n == 0) return 0
    z = 1.6448536; p = k / n; d = 1 + z * z / n
    c = (p + z * z / (2 * n)) / d
    h = z * sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / d
    return side < 0 ? (c - h < 0 ? 0 : c - h) : (c + h > 1 ? 1 : c + h)
  }
  # A mark for one goal: "miss" when the value breaks it, "near" when the
  # interval [lo, hi] reaches past the bound; at least (ge) or at most.
  function mark(text, value, lo, hi, bound, ge) {
    if (ge ? value < bound : value > bound) { misses++; return " miss:" text }
    if (ge ? lo < bound : hi > bound) { nears++; return " near:" text }
    return ""
  }
  FILENAME ~ /settings$/ { goal[$1] = $2; star_score[$1] = $3; star_time[$1] = $4; next }
  {
    key = $1 SUBSEP $2
    n[key]++; seen[$1] = 1; players[$2] = 1
    stars[key] += $7; stars2[key] += $7 * $7
    if ($5 == "won") {
      wins[key]++
      score_star = ($6 >= star_score[$1]) ? 1 : 0
      score_stars[key] += score_star
      time_stars[key] += $7 - 1 - score_star
      three_stars[key] += ($7 == 3) ? 1 : 0
    }
  }
  END {
    order[1] = "person"; order[2] = "random"; order[3] = "greedy"
    for (l = 1; l <= 99; l++) {
      if (!(l in seen)) continue
      printf "\nlevel %d: goal %s monsters, score star %s, time star %s s\n", l, goal[l], star_score[l], star_time[l]
      printf "  %-7s %5s %5s %6s  %-14s %5s  %-11s %6s %6s %7s%s\n", "player", "games", "wins", "%", "90 % interval",
             "stars", "90 %", "time*", "score*", "3*/won", goals ? "  goals" : ""
      for (o = 1; o <= 3; o++) {
        p = order[o]; key = l SUBSEP p
        if (!(key in n)) continue
        g = n[key]; w = wins[key] + 0
        mean = stars[key] / g
        var = g > 1 ? (stars2[key] - g * mean * mean) / (g - 1) : 0
        half = 1.6448536 * sqrt(var > 0 ? var / g : 0)
        lo = wilson(w, g, -1); hi = wilson(w, g, 1)
        share[l, p] = 100 * w / g; share_lo[l, p] = 100 * lo; share_hi[l, p] = 100 * hi
        marks = ""
        if (goals) {
          if (p == "person") {
            marks = marks mark("wins>=" (l <= 3 ? 93 : 75), 100 * w / g, 100 * lo, 100 * hi, l <= 3 ? 93 : 75, 1)
            marks = marks mark("stars>=1.6", mean, mean - half, mean + half, 1.6, 1)
            marks = marks mark("stars<=2.5", mean, mean - half, mean + half, 2.5, 0)
          } else if (p == "random" && l >= 2) {
            marks = marks mark("wins<=" (l <= 3 ? 40 : 25), 100 * w / g, 100 * lo, 100 * hi, l <= 3 ? 40 : 25, 0)
            marks = marks mark("stars<=1.0", mean, mean - half, mean + half, 1.0, 0)
          } else if (p == "greedy") {
            marks = marks mark("wins>=90", 100 * w / g, 100 * lo, 100 * hi, 90, 1)
          }
          if (p != "greedy" && w >= 20) {
            # Stars that mean something: no star that nine wins of ten earn,
            # three stars in at most half of the wins.
            t = time_stars[key]; s = score_stars[key]; a = three_stars[key] + 0
            marks = marks mark("time*/won<=90", 100 * t / w, 100 * wilson(t, w, -1), 100 * wilson(t, w, 1), 90, 0)
            marks = marks mark("score*/won<=90", 100 * s / w, 100 * wilson(s, w, -1), 100 * wilson(s, w, 1), 90, 0)
            marks = marks mark("3*/won<=50", 100 * a / w, 100 * wilson(a, w, -1), 100 * wilson(a, w, 1), 50, 0)
          }
          if (marks == "") marks = " ok"
        }
        printf "  %-7s %5d %5d %6.1f  [%5.1f, %5.1f] %5.2f  [%4.2f, %4.2f] %5.1f%% %5.1f%% %6.1f%%%s\n", p, g, w,
               100 * w / g, 100 * lo, 100 * hi, mean, mean - half, mean + half, 100 * time_stars[key] / g,
               100 * score_stars[key] / g, w ? 100 * three_stars[key] / w : 0, goals ? " " marks : ""
      }
    }
    if (goals) {
      # No level won by the person less often than a later one by more
      # than 10 points.
      line = ""
      for (a = 1; a <= 99; a++) for (b = a + 1; b <= 99; b++) {
        if (!((a, "person") in share) || !((b, "person") in share)) continue
        gap = share[b, "person"] - share[a, "person"]
        if (gap > 10) { line = line sprintf("\n  miss: level %d won %.1f %% by the person, level %d %.1f %%", a, share[a, "person"], b, share[b, "person"]); misses++ }
        else if (share_hi[b, "person"] - share_lo[a, "person"] > 10) { line = line sprintf("\n  near: level %d won %.1f %% by the person, level %d %.1f %% (intervals)", a, share[a, "person"], b, share[b, "person"]); nears++ }
      }
      printf "\nthe person across levels:%s\n", line == "" ? " ok" : line
      printf "goals: %d missed, %d near\n", misses, nears
    }
    printf "\n%d s of wall time%s%s\n", seconds, failed ? sprintf("; %d games did not finish", failed) : "",
           broken ? sprintf("; %d runs of gameprobe failed", broken) : ""
  }' "$settings" "$records"
[ "$failed" -eq 0 ] && [ "$broken" -eq 0 ]
