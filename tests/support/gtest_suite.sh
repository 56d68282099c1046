#!/usr/bin/env bash
# Runs cases of a GoogleTest program, naming each case that failed:
#   gtest_suite.sh PROGRAM SUITE SECONDS [WHOLE]
#   gtest_suite.sh PROGRAM SUITE.CASE[:SUITE.CASE...] SECONDS
#   gtest_suite.sh PROGRAM --whole SECONDS WHOLE
# CTest runs each suite as one test, <program>.<Suite>, and the program once
# whole, whole.<program> (cmake/gtest_suites.cmake, tests/support/
# gtest_whole.sh): a process per case spends far more time starting the
# program (its libraries, the fixture of the test support) than most cases
# take, and a case runs once in a run of the whole suite.
#
# --whole runs every case of the program in one process, in an order
# shuffled by a seed that it prints first (GTEST_WHOLE_SEED=N repeats it, 0
# keeps the program's own order): a case that leans on what another left in
# the process (a singleton made, a generator drawn from, a registry filled)
# fails there. It writes what each case came to into the file WHOLE, marked
# with the ctest run it belongs to, and prints only the cases that failed,
# and last the cases that were skipped (GTEST_SKIP, with the reason given)
# or disabled (DISABLED_).
#
# SUITE runs the cases of that suite. When WHOLE holds the whole program's
# run from the same ctest run (CTest starts the suites after it), the suite
# takes its cases' results from there and starts no process: it passes when
# each of them passed there. Otherwise (the suite run alone, "ctest -R
# Suite", or a case that failed in the whole run) its cases run in a process
# of their own; a case that failed in the whole run and passes alone still
# fails the suite, named as one that leans on another, and so does one that
# failed there and does not run alone. SUITE.CASE (several joined by ":")
# runs those cases: each of them must run. A run that selects no case fails.
#
# The program runs without GoogleTest's own variables of the caller's
# environment (GTEST_FILTER, GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX,
# GTEST_ALSO_RUN_DISABLED_TESTS, GTEST_OUTPUT, every GTEST_*): a shard or a
# filter from outside would leave cases out unseen.
#
# The output names each failure of the run, also a case that ended the
# process (a crash, an abort, an exit, a hang), a case without an outcome of
# its own, a failure outside the cases (a suite's SetUpTestSuite or
# TearDownTestSuite, the program's set-up or tear-down) and a program that
# ended with a status its cases do not explain (a crash at its exit); after a
# case that ended the process the remaining cases run on in a new process, so
# one crash or hang hides no other case. The last lines say:
#   failed case: SUITE.CASE
#   failed case: SUITE.CASE: ended the process (killed by signal 11, SIGSEGV)
#   failed case: SUITE.*: a failure outside its cases, in its SetUpTestSuite or TearDownTestSuite (FILE:LINE)
# and scripts/soak.sh tables those cases by name. A case that neither ends
# nor lets the program go on (no case starts or ends, no suite or run ends)
# within VEXO_CASE_SECONDS (60) is named as one that hangs, and the program is
# ended; SECONDS bounds the whole run (below CTest's TIMEOUT, so that the
# case that hangs is named and the program and whatever it started are
# ended, never left behind).
# Exits 0 when every case passed or was skipped, 77 when every case was
# skipped, 1 otherwise.
set -uo pipefail
program=$1
suite=$2
budget=$3
whole_file=${4:-}
name=${program##*/}
here=${BASH_SOURCE[0]%/*}
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
case_seconds=${VEXO_CASE_SECONDS:-60}

# The ctest run this script belongs to: its parent's process id and start
# time (the start time tells a process from a later one that took its id).
ctest_run() {
  local stat fields
  read -r stat 2>/dev/null <"/proc/$PPID/stat" || return 1
  fields=${stat##*) }
  # shellcheck disable=SC2086
  set -- $fields
  echo "run $PPID ${20}"
}

whole=false
whole_flag=0
seed=""
filter="$suite.*"
label=$suite
owner="the suite's"
order=()
named=()
if [ "$suite" = --whole ]; then
  whole=true
  whole_flag=1
  filter="*"
  label="the program"
  owner="the program's"
  seed=${GTEST_WHOLE_SEED:-$(($(date +%s%N) / 1000 % 99999 + 1))}
  if [ "$seed" = 0 ]; then
    echo "$name: every case in one process, in the program's own order"
  else
    order=(--gtest_shuffle --gtest_random_seed="$seed")
    echo "$name: every case in one process, shuffled with seed $seed (GTEST_WHOLE_SEED=$seed repeats the order)"
  fi
  rm -f "$whole_file"
elif [[ "$suite" == *.* ]]; then
  IFS=: read -r -a named <<<"$suite"
  filter=$suite
  owner="the run's"
fi

# A suite whose cases all ran in the whole program's run of this ctest run
# takes their outcomes from it. Most suites end here, so this part starts no
# other program: a run of every program's suites reads a results file some
# eight hundred times.
whole_failed=()   # its cases that failed there, or had no outcome there, each with how
whole_seed=""
if ! $whole && [ ${#named[@]} -eq 0 ] && [ -n "$whole_file" ] && [ -r "$whole_file" ] && this_run=$(ctest_run); then
  first=""
  IFS= read -r first <"$whole_file" || first=""
  complete=false mine=0 ok=0 skips=0 unaccounted=""
  if [ "$first" = "$this_run" ]; then
    # The lines of this suite's cases and of the run as a whole, picked out
    # by awk (a file of a thousand cases, read by some hundred suites).
    while read -r outcome case_name how; do
      case "$outcome" in
        complete) complete=true ;;
        seed) whole_seed=$case_name ;;
        unaccounted) unaccounted="$case_name${how:+ $how}" ;;
        ok) mine=$((mine + 1)); ok=$((ok + 1)) ;;
        skipped) mine=$((mine + 1)); skips=$((skips + 1)) ;;
        failed) mine=$((mine + 1)); whole_failed+=("$case_name${how:+: $how}") ;;
        listed) whole_failed+=("$case_name: no outcome of its own in the run of every case") ;;
      esac
    done < <(awk -v suite="$suite" '
      NR == 1 { next }
      $1 == "complete" && NF == 1 { print; next }
      $1 == "seed" && !seed { seed = 1; print; next }
      $1 == "unaccounted" { print; next }
      index($2, suite ".") != 1 || ($1 != "ok" && $1 != "skipped" && $1 != "failed" && $1 != "listed") { next }
      $1 == "listed" { listed[$2] = 1; order[++n] = $2; next }
      { had[$2] = 1; print }
      END { for (i = 1; i <= n; i++) if (!(order[i] in had)) print "listed", order[i] }' "$whole_file")
  fi
  if ! $complete; then
    # Not this run's, or a run that has not ended: the suite runs alone.
    whole_failed=()
    whole_seed=""
  elif [ -n "$unaccounted" ]; then
    # The run counted cases it did not show: which of them are this suite's
    # is not known.
    echo "$suite: the run of every case of $name in one process (whole.$name, seed $whole_seed) counted cases it did not show ($unaccounted); the suite runs alone"
    whole_failed=()
  elif [ "$mine" -gt 0 ] && [ ${#whole_failed[@]} -eq 0 ]; then
    echo "$suite: $ok passed, $skips skipped in the run of every case of $name in one process (whole.$name, seed $whole_seed)"
    [ "$ok" -eq 0 ] && exit 77
    exit 0
  elif [ ${#whole_failed[@]} -gt 0 ]; then
    echo "$suite: ${#whole_failed[@]} of its cases failed in the run of every case of $name in one process, or had no outcome there (whole.$name, seed $whole_seed); the suite runs alone"
  fi
fi

# GoogleTest's own variables (and those of the build systems it serves) stay
# out of the program's environment.
# GoogleTest (the installed source: /usr/src/googletest/googletest/src)
# reads GTEST_<FLAG> for each of its flags and GTEST_TOTAL_SHARDS,
# GTEST_SHARD_INDEX, GTEST_SHARD_STATUS_FILE, and those of the build systems
# it serves: TESTBRIDGE_TEST_ONLY (a filter), TESTBRIDGE_TEST_RUNNER_FAIL_FAST
# (every case after a failure skipped), TEST_PREMATURE_EXIT_FILE,
# XML_OUTPUT_FILE, TEST_TMPDIR (gtest_suite.googletest_environment compares
# this with the source). TMPDIR, TERM and TZ, which it reads too, are the
# system's own and select no case.
clear_environment=()
for variable in $(compgen -e); do
  case "$variable" in
    GTEST_* | TESTBRIDGE_* | TEST_PREMATURE_EXIT_FILE | XML_OUTPUT_FILE | TEST_TMPDIR)
      clear_environment+=(-u "$variable") ;;
  esac
done

# No trap on EXIT removes it: a watch (below) ended before it has set
# itself up would run that trap too.
scratch=$(mktemp -d)
finish() {
  rm -rf "$scratch"
  exit "$1"
}
# A pipe that never has data: the watch below waits on it between its looks
# (read -t), with no process for each wait.
mkfifo "$scratch/pause" && exec {pause}<>"$scratch/pause"
deadline=$((EPOCHSECONDS + budget))
ended=()     # cases that reached their end (or SUITE.* for a suite that ended the
             # process outside its cases), to leave out of a new process
failed=()    # "CASE" or "CASE: how it failed"
outcomes=()  # "ok CASE", "skipped CASE[ why]", "failed CASE[ how]"
skips=()     # "CASE[: why]"
disabled=()
disabled_count=0  # more than the run named: the program lists them
passed=0
skipped=0
started=0
round=0
completed=false  # the last round reached the program's end as GoogleTest ends a run
# The output of a round: whole, or in a run of every case only the cases
# that did not pass, the failures outside them and the program's last lines.
show() {
  if $whole; then
    awk -v whole=1 -v records=/dev/null -f "$here/gtest_output.awk" "$1"
  else
    cat "$1"
  fi
}
# Watches a round: when no case starts or ends and no suite or run ends for
# case_seconds (GoogleTest's lines in the output), it notes that the program
# hangs and ends the program's process group.
watch_round() {
  local log=$1 group=$2 lines=-1 count since=$EPOCHSECONDS
  while :; do
    read -r -t 2 -u "$pause" _
    grep -a -c -E '\[ RUN      \] |\[       OK \] |\[  FAILED  \] |\[  SKIPPED \] |\[----------\] |\[==========\] ' \
      "$log" >"$scratch/marks" 2>/dev/null
    count=0
    read -r count <"$scratch/marks"
    if [ "$count" != "$lines" ]; then
      lines=$count
      since=$EPOCHSECONDS
    elif [ $((EPOCHSECONDS - since)) -ge "$case_seconds" ]; then
      : >"$scratch/hung"
      kill -TERM -- "-$group" 2>/dev/null
      for _ in 1 2 3 4 5; do
        read -r -t 2 -u "$pause" _
        kill -0 "$group" 2>/dev/null || return 0
      done
      kill -KILL -- "-$group" 2>/dev/null
      return 0
    fi
  done
}
how_ended() {
  if [ "$1" -gt 128 ]; then
    local signal=$(($1 - 128))
    echo "killed by signal $signal, SIG$(kill -l "$signal" 2>/dev/null || echo '?')"
  else
    echo "status $1"
  fi
}
while :; do
  round=$((round + 1))
  log="$scratch/round-$round"
  records="$scratch/records-$round"
  run_filter=$filter
  if [ ${#ended[@]} -gt 0 ]; then
    run_filter+="-$(IFS=:; echo "${ended[*]}")"
  fi
  left=$((deadline - EPOCHSECONDS))
  [ "$left" -gt 0 ] || left=1
  rm -f "$scratch/hung"
  # timeout runs the program in a process group of its own and ends that
  # whole group when the time is up (the program and what it started), as
  # this script does when it is asked to end. A job in the background of a
  # script starts with SIGINT and SIGQUIT ignored: given back.
  env --default-signal=INT,QUIT "${clear_environment[@]}" timeout --kill-after=10 "$left" \
    "$program" --gtest_filter="$run_filter" "${order[@]}" >"$log" 2>&1 &
  child=$!
  watch_round "$log" "$child" &
  watcher=$!
  trap 'kill -TERM -- "-$child" 2>/dev/null; kill "$watcher" 2>/dev/null; show "$log"; echo "$name: $label was ended by a signal" >&2; finish 1' INT TERM HUP
  status=0
  wait "$child" || status=$?
  kill "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null
  trap - INT TERM HUP
  hung=false
  [ -e "$scratch/hung" ] && hung=true
  awk -v whole="$whole_flag" -v records="$records" -f "$here/gtest_output.awk" "$log"
  $whole || cat "$log"
  # The filter the program ran with, as GoogleTest says it when it is not
  # "*": a main() of the program's own that sets it leaves cases out of the
  # run and of the program's list alike.
  if grep -a -q '^\[==========\] Running ' "$log"; then
    used=$(sed -n 's/^Note: Google Test filter = //p' "$log" | head -n 1)
    expected=$run_filter
    [ "$expected" != "*" ] || expected=""
    if [ "$used" != "$expected" ]; then
      echo "$name: the program ran with the filter '${used:-*}', not the runner's '$run_filter'" >&2
      failed+=("$filter: the program ran with the filter '${used:-*}', not the runner's '$run_filter' (a main() of its own that sets GoogleTest's filter)")
      outcomes+=("unaccounted the program ran with the filter '${used:-*}', not the runner's")
    fi
  fi
  # What each case came to in this process.
  open_case=""
  round_failed=0
  round_cases=0
  ran=- seen=0 after=- end_suite=- torn=0
  while read -r kind case_name how; do
    case "$kind" in
      ok)
        ended+=("$case_name"); outcomes+=("ok $case_name"); passed=$((passed + 1)); round_cases=$((round_cases + 1)) ;;
      skipped)
        ended+=("$case_name"); outcomes+=("skipped $case_name${how:+ $how}"); skips+=("$case_name${how:+: $how}")
        skipped=$((skipped + 1)); round_cases=$((round_cases + 1)) ;;
      failed)
        ended+=("$case_name"); outcomes+=("failed $case_name${how:+ $how}"); failed+=("$case_name${how:+: $how}")
        round_failed=$((round_failed + 1)); round_cases=$((round_cases + 1)) ;;
      open) open_case=$case_name ;;
      suite)
        outcomes+=("failed $case_name.* $how"); failed+=("$case_name.*: $how"); round_failed=$((round_failed + 1)) ;;
      global)
        outcomes+=("failed * $how"); failed+=("$filter: $how"); round_failed=$((round_failed + 1)) ;;
      disabled)
        case " ${disabled[*]} " in
          *" $case_name "*) ;;
          *) disabled+=("$case_name") ;;
        esac
        ;;
      disabled_count)
        [ "$case_name" -le "$disabled_count" ] || disabled_count=$case_name ;;
      end)
        ran=$case_name
        read -r seen after end_suite torn <<<"$how" ;;
    esac
  done <"$records"
  started=$((started + round_cases))
  how=$(how_ended "$status")
  if [ -n "$open_case" ]; then
    # A case that began and never ended ended the process, hung, or the time ran out.
    ended+=("$open_case")
    started=$((started + 1))
    if $hung; then
      failed+=("$open_case: did not end within $case_seconds s (the program was ended)")
      outcomes+=("failed $open_case did not end within $case_seconds s (the program was ended)")
      echo "$name: $open_case did not end within $case_seconds s; $owner other cases run on in a new process" >&2
      continue
    fi
    if { [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; } && [ "$EPOCHSECONDS" -ge "$deadline" ]; then
      failed+=("$open_case: did not end within $owner $budget s (the program was ended)")
      echo "$name: $open_case did not end within $owner $budget s; its cases after it did not run" >&2
      break
    fi
    failed+=("$open_case: ended the process ($how)")
    outcomes+=("failed $open_case ended the process ($how)")
    echo "$name: $open_case ended the process ($how); $owner other cases run on in a new process" >&2
    continue
  fi
  if $hung; then
    how="it hung: no case started or ended for $case_seconds s, and it was ended"
  fi
  if [ "$ran" = - ]; then
    # The run did not reach its end: the process ended (or hung) outside every case.
    if [ "$after" != - ]; then
      # In a case's own lines, after its result line: in its suite's
      # TearDownTestSuite, or in the case after a line that looked like its end.
      ended+=("$after")
      started=$((started + 1))
      failed+=("$after: the process ended ($how) after its result line, before its suite ended")
      outcomes+=("failed $after the process ended ($how) after its result line, before its suite ended")
      echo "$name: the process ended ($how) after the result line of $after; $owner other cases run on in a new process" >&2
      continue
    fi
    if [ "$round_cases" -eq 0 ] && [ "$end_suite" = - ] && [ "$torn" = 0 ]; then
      # Nothing ran: the program did not start, or ended before its first case.
      echo "$name: the program ended ($how) before the first case of $label ran" >&2
      failed+=("$filter: the program ended ($how) before its first case")
      break
    fi
    if [ "$end_suite" != - ]; then
      # In a suite's SetUpTestSuite or TearDownTestSuite: the suite's other
      # cases and the suites after it run on in a new process.
      echo "$name: the program ended ($how) in the set-up or tear-down of $end_suite, outside its cases; the other suites run on in a new process" >&2
      failed+=("$end_suite.*: the program ended ($how) in the suite's set-up or tear-down, outside its cases")
      outcomes+=("failed $end_suite.* the program ended ($how) in the suite's set-up or tear-down, outside its cases")
      ended+=("$end_suite.*")
      continue
    fi
    # Ended outside its cases, before the program's last lines: cases after
    # that point may never have run.
    echo "$name: the program ended ($how) outside its cases, before the end of its run" >&2
    failed+=("$filter: the program ended ($how) outside its cases, before the end of its run")
    break
  fi
  if [ "$ran" != "$seen" ]; then
    echo "$name: the program says $ran cases ran, and $seen began in its output" >&2
    failed+=("$filter: the program says $ran cases ran, and $seen began in its output")
    outcomes+=("unaccounted the program says $ran cases ran, and $seen began in its output")
  fi
  if $hung || { [ "$status" -ne 0 ] && { [ "$status" -ne 1 ] || [ "$round_failed" -eq 0 ]; }; }; then
    # A status that its cases' failures do not explain: a crash or an exit at
    # the program's end, a failure that no line of its output shows.
    if $hung; then
      how="did not end within $case_seconds s after its last case (it was ended)"
    else
      how="ended ($how) after its last case"
    fi
    echo "$name: every case of $label ended, but the program $how" >&2
    failed+=("$filter: the program $how")
    outcomes+=("failed * the program $how")
  fi
  $whole && outcomes+=(complete)
  completed=true
  break
done

# The program's own list of the cases the run selects (--gtest_list_tests):
# a case listed and never recorded did not run (a case before it that wrote
# GoogleTest's last lines and ended the program hid it), and fails. A case
# of a suite that ended its process outside its cases is that suite's
# failure already.
listed=()
if $completed; then
  list_status=0
  env "${clear_environment[@]}" timeout 60 "$program" --gtest_list_tests --gtest_filter="$filter" \
    >"$scratch/list" 2>"$scratch/list.err" || list_status=$?
  if [ "$list_status" -ne 0 ]; then
    failed+=("$filter: the program's list of its cases (--gtest_list_tests) failed ($(how_ended "$list_status"): $(head -c 200 "$scratch/list.err"))")
  else
    declare -A recorded=()
    for case_name in "${ended[@]}"; do
      recorded[$case_name]=1
    done
    while read -r case_name; do
      listed+=("$case_name")
      [ -z "${recorded[$case_name]:-}" ] && [ -z "${recorded[${case_name%%.*}.*]:-}" ] || continue
      failed+=("$case_name: listed by the program (--gtest_list_tests) and never run")
      outcomes+=("failed $case_name listed by the program (--gtest_list_tests) and never run")
    done < <(awk '/^[^ ]/ { suite = $1; next }
                  /^  [^ ]/ { name = suite $1
                              if (name !~ /^DISABLED_|\/DISABLED_|\.DISABLED_/) print name }' "$scratch/list")
  fi
fi

if $whole && [ "$disabled_count" -gt ${#disabled[@]} ]; then
  # The cases of a disabled suite: GoogleTest counts them, and names them
  # only in its list of cases.
  if [ -s "$scratch/list" ] ||
    env "${clear_environment[@]}" timeout 60 "$program" --gtest_list_tests >"$scratch/list" 2>/dev/null; then
    disabled=()
    while IFS= read -r case_name; do
      disabled+=("$case_name")
    done < <(awk '/^[^ ]/ { suite = $1; next }
                  /^  [^ ]/ { if ((suite $1) ~ /^DISABLED_|\/DISABLED_|\.DISABLED_/) print suite $1 }' "$scratch/list")
  fi
fi
if $whole; then
  for case_name in "${disabled[@]}"; do
    outcomes+=("disabled $case_name")
  done
  # The cases the program listed, so that a suite finds each of its own
  # with an outcome or fails.
  for case_name in "${listed[@]}"; do
    outcomes+=("listed $case_name")
  done
  # Written aside and moved into place: a suite reads it whole or not at all.
  if run=$(ctest_run); then
    printf '%s\n' "$run" "seed $seed" "${outcomes[@]}" >"$whole_file.$$" && mv -f "$whole_file.$$" "$whole_file"
  fi
else
  # A case that failed in the whole program's run and passed alone leans on
  # what another case left in the process, or on another's absence; one that
  # does not run alone is no case passed.
  for entry in "${whole_failed[@]}"; do
    case_name=${entry%%: *}
    case " ${failed[*]} " in
      *" $case_name "* | *" $case_name: "*) continue ;;
    esac
    ran_alone=false
    case " ${ended[*]} " in
      *" $case_name "*) ran_alone=true ;;
    esac
    [ "$case_name" = "$suite.*" ] && [ "$started" -gt 0 ] && ran_alone=true
    if [ "${entry#*: }" = "no outcome of its own in the run of every case" ]; then
      failed+=("$case_name: had no outcome of its own in the run of every case of $name in one process (whole.$name, seed $whole_seed; GTEST_WHOLE_SEED=$whole_seed repeats it)")
    elif $ran_alone; then
      failed+=("$case_name: failed in the run of every case of $name in one process (whole.$name, seed $whole_seed; GTEST_WHOLE_SEED=$whole_seed repeats it) and passes alone: it leans on what another case did")
    else
      failed+=("$case_name: failed in the run of every case of $name in one process (whole.$name, seed $whole_seed; GTEST_WHOLE_SEED=$whole_seed repeats it) and did not run alone")
    fi
  done
fi

# A run that selected none of the cases it names.
if [ ${#named[@]} -gt 0 ]; then
  for case_name in "${named[@]}"; do
    case " ${ended[*]} " in
      *" $case_name "*) ;;
      *)
        case " ${listed[*]} " in
          *" $case_name "*) ;;  # named above as listed and never run
          *) failed+=("$case_name: did not run (the program has no such case)") ;;
        esac
        ;;
    esac
  done
elif [ "$started" -eq 0 ] && [ ${#failed[@]} -eq 0 ]; then
  if $whole; then
    failed+=("*: no case ran (the program has none)")
  else
    failed+=("$filter: no case ran (the program has no suite $suite)")
  fi
fi

if $whole && [ $((${#skips[@]} + ${#disabled[@]})) -gt 0 ]; then
  echo "cases skipped (GTEST_SKIP): ${#skips[@]}"
  for case_text in "${skips[@]}"; do
    echo "  $case_text"
  done
  echo "cases disabled (DISABLED_): ${#disabled[@]}"
  for case_text in "${disabled[@]}"; do
    echo "  $case_text"
  done
fi
for case_text in "${failed[@]}"; do
  echo "failed case: $case_text"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "$label: ${#failed[@]} failed, $passed passed, $skipped skipped" >&2
  $whole && [ -n "$seed" ] && [ "$seed" != 0 ] &&
    echo "$name: failed with the seed $seed (GTEST_WHOLE_SEED=$seed repeats the order)" >&2
  finish 1
fi
if [ "$skipped" -gt 0 ] && [ "$passed" -eq 0 ]; then
  finish 77
fi
finish 0
