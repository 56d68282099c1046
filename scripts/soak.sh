#!/usr/bin/env bash
# Runs the test suite, or the tests a pattern picks, many times over, to find
# the tests that fail only now and then. Each run gets an X display of its own
# (scripts/xvfb.sh); its ctest output, every test's output (junit.xml, which
# also shows what passing tests printed) and each failed test's output are
# kept in a folder of its own, and at the end a table gives every test that
# failed: in how many runs, and the first line its output says went wrong.
# A run in which a test left a process running fails too, as in scripts/test.sh
# (ctest runs under the build's reaper, in the same environment: see
# scripts/test_env.sh). Exits non-zero when any run failed. Does not build: run
# scripts/build.sh first. --hog needs stress-ng (scripts/deps.sh fixtures).
#
#   bash scripts/soak.sh --runs 10                                  # the whole suite 10 times
#   bash scripts/soak.sh --runs 50 --jobs 4 --tests 'Application\.|UserLayer\.'
#   bash scripts/soak.sh --runs 10 --cpus 0,1 --hog 2               # on two cores that are busy
#   bash scripts/soak.sh --runs 5 -- -LE balance                    # anything after -- goes to ctest
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

usage() {
  cat <<'EOF'
usage: scripts/soak.sh [options] [-- ctest options...]
  -n, --runs N         how many times to run the tests (10)
  -R, --tests REGEX    only the tests whose names match (ctest -R); the whole suite without it
  -E, --exclude REGEX  leave out the tests whose names match (ctest -E)
  -j, --jobs N         how many processors the tests keep busy (2; as scripts/test.sh: one busy
                       test more for every two, and tests that wait beside them)
      --cpus LIST      run everything (display, tests, hog) on these cores only (taskset -c LIST, e.g. 0,1)
      --hog K          keep K processes busy computing on the same cores while the tests run
                       (stress-ng --cpu K; on the --cpus cores, or on any without --cpus)
      --logs DIR       where each run's logs go (a new folder under build/soak/ without it)
      --keep-going     carry on after a failed run (the default)
      --stop-on-fail   stop after the first run that fails
  -h, --help           this text
BUILD_DIR names the build folder (build/ without it).
EOF
}

runs=10
tests=""
exclude=""
jobs=2
cpus=""
hog=0
logs=""
stop_on_fail=0
ctest_extra=()

need_value() {
  if [ $# -lt 2 ] || [ -z "$2" ]; then
    echo "soak.sh: $1 needs a value" >&2
    exit 2
  fi
}

while [ $# -gt 0 ]; do
  case "$1" in
    -n|--runs) need_value "$@"; runs="$2"; shift 2 ;;
    -R|--tests) need_value "$@"; tests="$2"; shift 2 ;;
    -E|--exclude) need_value "$@"; exclude="$2"; shift 2 ;;
    -j|--jobs) need_value "$@"; jobs="$2"; shift 2 ;;
    --cpus) need_value "$@"; cpus="$2"; shift 2 ;;
    --hog) need_value "$@"; hog="$2"; shift 2 ;;
    --logs) need_value "$@"; logs="$2"; shift 2 ;;
    --keep-going) stop_on_fail=0; shift ;;
    --stop-on-fail) stop_on_fail=1; shift ;;
    -h|--help) usage; exit 0 ;;
    --) shift; ctest_extra=("$@"); break ;;
    *) echo "soak.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done

for number in "$runs" "$jobs" "$hog"; do
  case "$number" in
    ''|*[!0-9]*) echo "soak.sh: $number is not a count" >&2; exit 2 ;;
  esac
done
if [ "$runs" -lt 1 ] || [ "$jobs" -lt 1 ]; then
  echo "soak.sh: --runs and --jobs must be at least 1" >&2
  exit 2
fi
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "soak.sh: no tests in $build (run scripts/build.sh first)" >&2
  exit 2
fi
if [ ! -x "$build/tests/reaper" ]; then
  echo "soak.sh: no $build/tests/reaper (run scripts/build.sh first)" >&2
  exit 2
fi
if [ "$hog" -gt 0 ] && ! command -v stress-ng >/dev/null; then
  echo "soak.sh: --hog needs stress-ng (bash scripts/deps.sh fixtures installs it)" >&2
  exit 2
fi

# Pinning this shell pins everything it starts: each run's Xvfb, ctest and the
# tests, and the hog.
if [ -n "$cpus" ]; then
  if ! taskset -cp "$cpus" $$ >/dev/null; then
    echo "soak.sh: cannot run on the cores $cpus" >&2
    exit 2
  fi
fi

if [ -z "$logs" ]; then
  logs="$build/soak/$(date +%Y%m%d-%H%M%S)-$$"
fi
mkdir -p "$logs" || exit 2
logs="$(cd "$logs" && pwd)"

. "$root/scripts/xvfb.sh"
. "$root/scripts/test_env.sh"
test_environment

hog_pid=""
stop_hog() {
  if [ -n "$hog_pid" ]; then
    kill "$hog_pid" 2>/dev/null || true
    wait "$hog_pid" 2>/dev/null || true
    hog_pid=""
  fi
}
cleanup() {
  stop_xvfb
  stop_hog
}
trap cleanup EXIT
trap 'echo "soak.sh: interrupted" >&2; exit 130' INT TERM

if [ "$hog" -gt 0 ]; then
  stress-ng --cpu "$hog" --quiet >"$logs/hog.log" 2>&1 &
  hog_pid=$!
fi

# Each part of the selection picks a test: a name that no test has any more
# would soak nothing of it unseen.
if [ -n "$tests" ]; then
  selects_tests "$build" "$tests" || exit 2
fi

mapfile -t schedule < <(ctest_schedule "$build" "$jobs")
[ ${#schedule[@]} -gt 0 ] || { echo "$(basename "$0"): cannot write the tests' schedule into $build/Testing" >&2; exit 2; }
ctest_args=(--test-dir "$build" --output-on-failure "${schedule[@]}")
[ -n "$tests" ] && ctest_args+=(-R "$tests")
[ -n "$exclude" ] && ctest_args+=(-E "$exclude")
ctest_args+=("${ctest_extra[@]}")

{
  echo "soak: $runs runs of ctest ${ctest_args[*]}"
  echo "cores: ${cpus:-any}, hog: ${hog} (stress-ng --cpu), started $(date -Is)"
} | tee "$logs/soak.txt"

# Writes one file per failed test of a run (its output, as ctest printed it
# after the test's status line) into the run's failed/ folder, and prints
# "name<TAB>status" for each.
split_failures() {
  local log="$1" dir="$2"
  mkdir -p "$dir"
  awk -v dir="$dir" '
    function close_current() { if (file != "") { close(file); file = "" } }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      close_current()
      line = $0
      sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", line)
      name = line
      sub(/ .*/, "", name)
      if (line !~ / Passed +[0-9.]+ sec$/ && line !~ /Skipped/) {
        status = line
        sub(/^[^ ]+ \.* */, "", status)
        sub(/ +[0-9.]+ sec$/, "", status)
        safe = name
        gsub(/[^A-Za-z0-9._-]/, "_", safe)
        file = dir "/" safe ".log"
        print name "\t" status
        print line > file
      }
      next
    }
    # The summary after the last test ends the last failed test output.
    /^[0-9]+% tests passed/ { close_current(); next }
    file != "" { print >> file }
  ' "$log"
}

# The first line of a failed test output that says what went wrong, with the
# line after it where that holds the detail (a GoogleTest failure's expected
# and actual values, a CMake check's message).
first_message() {
  local file="$1" status="$2"
  local message
  message="$(awk '
    function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
    NR == 1 { next }
    want_next { if (trim($0) == "") next; print held " | " trim($0); found = 1; exit }
    /: Failure$/ || /^CMake Error/ || /^ *Error: / {
      held = trim($0); want_next = 1; next
    }
    /[Cc]ould not|[Ee]rror|[Ff]ailed|[Gg]ave up|[Aa]bort|[Ss]egmentation|[Tt]imed? ?out|[Ff]ail:|FAIL:|[Dd]iffer/ {
      if (first == "") first = trim($0)
    }
    END {
      if (found) exit
      if (want_next) { print held; exit }
      if (first != "") print first
    }
  ' "$file")"
  if [ -z "$message" ]; then
    message="$status"
  fi
  printf '%s' "$message" | cut -c1-300
}

# The output of one case of a suite's test (with a line before it, which
# first_message passes over): from its "[ RUN      ]" line to its end.
case_output() {
  local file="$1" case_name="$2"
  awk -v run="[ RUN      ] $case_name" '
    $0 == run { print; inside = 1; next }
    inside && /^\[ (RUN     |      OK|  FAILED|  SKIPPED) \] / { exit }
    inside { print }
  ' "$file"
}

declare -A fail_count=()
declare -A first_seen=()
declare -A first_run=()
order=()
failed_runs=0

for run in $(seq 1 "$runs"); do
  run_dir="$logs/run-$(printf '%03d' "$run")"
  mkdir -p "$run_dir"
  if ! start_xvfb 2>"$run_dir/xvfb.err"; then
    echo "run $run: no display: $(cat "$run_dir/xvfb.err")" | tee -a "$logs/soak.txt"
    failed_runs=$((failed_runs + 1))
    continue
  fi
  started=$(date +%s)
  run_reaped "$build" ctest "${ctest_args[@]}" --output-junit "$run_dir/junit.xml" >"$run_dir/ctest.log" 2>&1
  status=$?
  took=$(( $(date +%s) - started ))
  display_used="$DISPLAY"
  stop_xvfb
  summary="$(grep -E '^[0-9]+% tests passed' "$run_dir/ctest.log" | tail -1)"
  if [ "$status" -eq 0 ]; then
    echo "run $run/$runs on $display_used: passed in ${took} s (${summary:-no summary})" | tee -a "$logs/soak.txt"
    continue
  fi
  failed_runs=$((failed_runs + 1))
  names=()
  while IFS=$'\t' read -r test status_text; do
    [ -z "$test" ] && continue
    safe="$(printf '%s' "$test" | tr -c 'A-Za-z0-9._-' '_')"
    # A test program's suite names the cases that failed in it
    # (tests/support/gtest_suite.sh): the table counts those cases.
    entries=()
    while IFS= read -r failed_case; do
      entries+=("$failed_case")
    done < <(sed -n 's/^failed case: //p' "$run_dir/failed/$safe.log")
    [ ${#entries[@]} -gt 0 ] || entries=("$test")
    for entry in "${entries[@]}"; do
      name="${entry%%: *}"
      if [ "$entry" != "$name" ]; then
        message="${entry#*: }"
      elif [ "$name" != "$test" ]; then
        message="$(case_output "$run_dir/failed/$safe.log" "$name" | first_message /dev/stdin "$status_text")"
      else
        message="$(first_message "$run_dir/failed/$safe.log" "$status_text")"
      fi
      if [ -z "${fail_count[$name]+x}" ]; then
        fail_count[$name]=0
        first_seen[$name]="$message"
        first_run[$name]="$run"
        order+=("$name")
      fi
      fail_count[$name]=$((fail_count[$name] + 1))
      names+=("$name")
    done
  done < <(split_failures "$run_dir/ctest.log" "$run_dir/failed")
  # Processes the tests left running (named by the reaper).
  left="$(grep -m 1 '^reaper: left running: ' "$run_dir/ctest.log" | cut -c1-300)"
  if [ -n "$left" ]; then
    name="(processes left running)"
    if [ -z "${fail_count[$name]+x}" ]; then
      fail_count[$name]=0
      first_seen[$name]="$left"
      first_run[$name]="$run"
      order+=("$name")
    fi
    fail_count[$name]=$((fail_count[$name] + 1))
    names+=("$name")
  fi
  if [ ${#names[@]} -eq 0 ]; then
    # ctest itself failed (no tests matched, a broken build folder...).
    name="(ctest exit $status)"
    if [ -z "${fail_count[$name]+x}" ]; then
      fail_count[$name]=0
      first_seen[$name]="$(grep -v '^ *$' "$run_dir/ctest.log" | tail -1 | cut -c1-300)"
      first_run[$name]="$run"
      order+=("$name")
    fi
    fail_count[$name]=$((fail_count[$name] + 1))
    names+=("$name")
  fi
  echo "run $run/$runs on $display_used: FAILED in ${took} s: ${names[*]}" | tee -a "$logs/soak.txt"
  if [ "$stop_on_fail" -eq 1 ]; then
    runs="$run"
    break
  fi
done

stop_hog
{
  echo
  echo "soak: $failed_runs of $runs runs failed; logs in $logs"
  if [ ${#order[@]} -gt 0 ]; then
    printf '%-8s  %-5s  %s\n' "failed" "first" "test: first failure message"
    for name in "${order[@]}"; do
      printf '%s\t%s\n' "${fail_count[$name]}" "$name"
    done | sort -t$'\t' -k1,1nr -s | while IFS=$'\t' read -r count name; do
      printf '%-8s  %-5s  %s\n' "$count/$runs" "run ${first_run[$name]}" "$name"
      printf '%-8s  %-5s    %s\n' "" "" "${first_seen[$name]}"
    done
    echo "each failed test's output (a case's in its suite's): $logs/run-NNN/failed/<test>.log"
  fi
} | tee -a "$logs/soak.txt"

[ "$failed_runs" -eq 0 ]
