#!/usr/bin/env bash
# Runs cases of a GoogleTest program, naming each case that failed:
#   gtest_suite.sh PROGRAM SUITE SECONDS [WHOLE]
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
# with the ctest run it belongs to, and prints only the cases that failed.
#
# SUITE runs the cases of that suite. When WHOLE holds the whole program's
# run from the same ctest run (CTest starts the suites after it), the suite
# takes its cases' results from there and starts no process: it passes when
# each of them passed there. Otherwise (the suite run alone, "ctest -R
# Suite", or a case that failed in the whole run) its cases run in a process
# of their own; a case that failed in the whole run and passes alone still
# fails the suite, named as one that leans on another.
#
# The output names each case that failed, also one that ended the process (a
# crash, an abort, an exit, a hang): then the remaining cases run on in a new
# process, so one crash hides no other case. The last lines say:
#   failed case: SUITE.CASE
#   failed case: SUITE.CASE: ended the process (killed by signal 11, SIGSEGV)
# and scripts/soak.sh tables those cases by name. SECONDS bounds the run
# (below CTest's TIMEOUT, so that the case that hangs is named and the
# program and whatever it started are ended, never left behind).
# Exits 0 when every case passed or was skipped, 77 when every case was
# skipped, 1 otherwise.
set -uo pipefail
program=$1
suite=$2
budget=$3
whole_file=${4:-}
name=${program##*/}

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
seed=""
filter="$suite.*"
label=$suite
owner="the suite's"
order=()
if [ "$suite" = --whole ]; then
  whole=true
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
fi

# A suite whose cases all ran in the whole program's run of this ctest run
# takes their outcomes from it. Most suites end here, so this part starts no
# other program: a run of every program's suites reads a results file some
# eight hundred times.
whole_failed=()   # its cases that failed there, each with how
whole_seed=""
if ! $whole && [ -n "$whole_file" ] && [ -r "$whole_file" ] && this_run=$(ctest_run); then
  first="" complete=false mine=0 ok=0 skips=0
  {
    IFS= read -r first || first=""
    if [ "$first" = "$this_run" ]; then
      while read -r outcome case_name how; do
        case "$outcome" in
          complete) [ -z "$case_name" ] && complete=true ;;
          seed) [ -n "$whole_seed" ] || whole_seed=$case_name ;;
          ok | skipped | failed)
            case "$case_name" in
              "$suite".*) ;;
              *) continue ;;
            esac
            mine=$((mine + 1))
            case "$outcome" in
              ok) ok=$((ok + 1)) ;;
              skipped) skips=$((skips + 1)) ;;
              *) whole_failed+=("$case_name${how:+: $how}") ;;
            esac
            ;;
        esac
      done
    fi
  } <"$whole_file"
  if ! $complete; then
    # Not this run's, or a run that has not ended: the suite runs alone.
    whole_failed=()
    whole_seed=""
  elif [ "$mine" -gt 0 ] && [ ${#whole_failed[@]} -eq 0 ]; then
    echo "$suite: $ok passed, $skips skipped in the run of every case of $name in one process (whole.$name, seed $whole_seed)"
    [ "$ok" -eq 0 ] && exit 77
    exit 0
  elif [ "$mine" -gt 0 ]; then
    echo "$suite: ${#whole_failed[@]} of its cases failed in the run of every case of $name in one process (whole.$name, seed $whole_seed); the suite runs alone"
  fi
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
deadline=$(($(date +%s) + budget))
ended=()     # cases that reached their end, to leave out of a new process
failed=()    # "CASE" or "CASE: how it ended the process"
outcomes=()  # "ok CASE", "skipped CASE", "failed CASE[: how]"
passed=0
skipped=0
round=0
# The output of a round: whole, or in a run of every case only the cases
# that did not pass and the program's last lines.
show() {
  if $whole; then
    awk '/^\[ RUN      \] / { block = $0 "\n"; open = 1; next }
         open && /^\[       OK \] |^\[  SKIPPED \] / { open = 0; block = ""; next }
         open && /^\[  FAILED  \] / { printf "%s%s\n", block, $0; open = 0; block = ""; next }
         open { block = block $0 "\n"; next }
         /^\[==========\] |^\[  PASSED  \] |^\[  FAILED  \] |^\[  SKIPPED \] / { print }
         END { if (open) printf "%s", block }' "$1"
  else
    cat "$1"
  fi
}
while :; do
  round=$((round + 1))
  log="$scratch/round-$round"
  run_filter=$filter
  if [ ${#ended[@]} -gt 0 ]; then
    run_filter+="-$(IFS=:; echo "${ended[*]}")"
  fi
  left=$((deadline - $(date +%s)))
  [ "$left" -gt 0 ] || left=1
  # timeout runs the program in a process group of its own and ends that
  # whole group when the time is up (the program and what it started), as
  # this script does when it is asked to end. A job in the background of a
  # script starts with SIGINT and SIGQUIT ignored: given back.
  env --default-signal=INT,QUIT timeout --kill-after=10 "$left" "$program" --gtest_filter="$run_filter" \
    "${order[@]}" >"$log" 2>&1 &
  child=$!
  trap 'kill -TERM -- "-$child" 2>/dev/null; show "$log"; echo "$name: $label was ended by a signal" >&2; exit 1' INT TERM HUP
  status=0
  wait "$child" || status=$?
  trap - INT TERM HUP
  show "$log"
  # What each case came to in this process.
  running=""
  while IFS= read -r line; do
    case "$line" in
      "[ RUN      ] "*)
        running=${line#"[ RUN      ] "} ;;
      "[       OK ] "*" ms)"|"[  FAILED  ] "*" ms)"|"[  SKIPPED ] "*" ms)")
        case_name=${line:13}
        case_name=${case_name%% *}
        case_name=${case_name%,}
        [ "$case_name" = "$running" ] || continue
        ended+=("$case_name")
        case "$line" in
          "[       OK ]"*) passed=$((passed + 1)); outcomes+=("ok $case_name") ;;
          "[  SKIPPED ]"*) skipped=$((skipped + 1)); outcomes+=("skipped $case_name") ;;
          *) failed+=("$case_name"); outcomes+=("failed $case_name") ;;
        esac
        running="" ;;
    esac
  done <"$log"
  if [ -z "$running" ]; then
    if [ "$round" -eq 1 ] && [ "$status" -ne 0 ] && ! grep -q '^\[==========\] ' "$log"; then
      # Nothing ran: the program did not start, or ended before its first case.
      echo "$name: the program ended (status $status) before the first case of $label ran" >&2
      failed+=("$filter: the program ended (status $status) before its first case")
    elif ! grep -q '^\[==========\] [0-9]* tests\? from .* ran\.' "$log"; then
      # Ended outside every case, before the program's last lines: cases
      # after that may never have run.
      echo "$name: the program ended (status $status) outside its cases, before the end of its run" >&2
      failed+=("$filter: the program ended (status $status) outside its cases, before the end of its run")
    elif [ "$status" -ne 0 ] && [ ${#failed[@]} -eq 0 ]; then
      echo "$name: every case of $label ended, but the program ended with status $status" >&2
      failed+=("$filter: the program ended with status $status after its last case")
    elif $whole; then
      outcomes+=(complete)
    fi
    break
  fi
  # A case that began and never ended ended the process (or the time ran out).
  ended+=("$running")
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ] && [ "$(date +%s)" -ge "$deadline" ]; then
    failed+=("$running: did not end within $owner $budget s (the program was ended)")
    echo "$name: $running did not end within $owner $budget s; its cases after it did not run" >&2
    break
  fi
  if [ "$status" -gt 128 ]; then
    signal=$((status - 128))
    how="killed by signal $signal, SIG$(kill -l "$signal" 2>/dev/null || echo '?')"
  else
    how="status $status"
  fi
  failed+=("$running: ended the process ($how)")
  outcomes+=("failed $running ended the process ($how)")
  echo "$name: $running ended the process ($how); $owner other cases run on in a new process" >&2
done

if $whole; then
  # Written aside and moved into place: a suite reads it whole or not at all.
  if run=$(ctest_run); then
    printf '%s\n' "$run" "seed $seed" "${outcomes[@]}" >"$whole_file.$$" && mv -f "$whole_file.$$" "$whole_file"
  fi
else
  # A case that failed in the whole program's run and passed alone leans on
  # what another case left in the process, or on another's absence.
  for entry in "${whole_failed[@]}"; do
    case_name=${entry%%: *}
    case " ${ended[*]} " in
      *" $case_name "*) ;;
      *) continue ;;
    esac
    case " ${failed[*]} " in
      *" $case_name "* | *" $case_name: "*) continue ;;
    esac
    failed+=("$case_name: failed in the run of every case of $name in one process (whole.$name, seed $whole_seed; GTEST_WHOLE_SEED=$whole_seed repeats it) and passes alone: it leans on what another case did")
  done
fi

for case_text in "${failed[@]}"; do
  echo "failed case: $case_text"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "$label: ${#failed[@]} failed, $passed passed, $skipped skipped" >&2
  $whole && [ -n "$seed" ] && [ "$seed" != 0 ] &&
    echo "$name: failed with the seed $seed (GTEST_WHOLE_SEED=$seed repeats the order)" >&2
  exit 1
fi
if [ "$skipped" -gt 0 ] && [ "$passed" -eq 0 ]; then
  exit 77
fi
exit 0
