#!/usr/bin/env bash
# Runs the cases of one suite of a GoogleTest program in one process:
#   gtest_suite.sh PROGRAM SUITE SECONDS
# CTest runs each suite as one test (cmake/gtest_suites.cmake): a process per
# case spends far more time starting the program (its libraries, the fixture
# of the test support) than most cases take. What a case left in the process
# shows in whole.<program> anyway, which runs every case in one process.
#
# The output names each case that failed, also one that ended the process (a
# crash, an abort, an exit, a hang): then the suite's remaining cases run on
# in a new process, so one crash hides no other case. The last lines say:
#   failed case: SUITE.CASE
#   failed case: SUITE.CASE: ended the process (killed by signal 11, SIGSEGV)
# and scripts/soak.sh tables those cases by name. SECONDS bounds the whole
# suite (below CTest's TIMEOUT, so that the case that hangs is named and the
# program and whatever it started are ended, never left behind).
# Exits 0 when every case passed or was skipped, 77 when every case was
# skipped, 1 otherwise.
set -uo pipefail
program=$1
suite=$2
budget=$3
name=$(basename "$program")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

deadline=$(($(date +%s) + budget))
ended=()     # cases that reached their end, to leave out of a new process
failed=()    # "CASE" or "CASE: how it ended the process"
passed=0
skipped=0
round=0
while :; do
  round=$((round + 1))
  log="$scratch/round-$round"
  filter="$suite.*"
  if [ ${#ended[@]} -gt 0 ]; then
    filter+="-$(IFS=:; echo "${ended[*]}")"
  fi
  left=$((deadline - $(date +%s)))
  [ "$left" -gt 0 ] || left=1
  # timeout runs the program in a process group of its own and ends that
  # whole group when the time is up (the program and what it started), as
  # this script does when it is asked to end. A job in the background of a
  # script starts with SIGINT and SIGQUIT ignored: given back.
  env --default-signal=INT,QUIT timeout --kill-after=10 "$left" "$program" --gtest_filter="$filter" >"$log" 2>&1 &
  child=$!
  trap 'kill -TERM -- "-$child" 2>/dev/null; cat "$log"; echo "$name: $suite was ended by a signal" >&2; exit 1' INT TERM HUP
  status=0
  wait "$child" || status=$?
  trap - INT TERM HUP
  cat "$log"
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
          "[       OK ]"*) passed=$((passed + 1)) ;;
          "[  SKIPPED ]"*) skipped=$((skipped + 1)) ;;
          *) failed+=("$case_name") ;;
        esac
        running="" ;;
    esac
  done <"$log"
  if [ -z "$running" ]; then
    if [ "$round" -eq 1 ] && [ "$status" -ne 0 ] && ! grep -q '^\[==========\] ' "$log"; then
      # Nothing ran: the program did not start, or ended before its first case.
      echo "$name: the program ended (status $status) before the first case of $suite ran" >&2
      failed+=("$suite.*: the program ended (status $status) before its first case")
    elif [ "$status" -ne 0 ] && [ ${#failed[@]} -eq 0 ]; then
      echo "$name: every case of $suite ended, but the program ended with status $status" >&2
      failed+=("$suite.*: the program ended with status $status after its last case")
    fi
    break
  fi
  # A case that began and never ended ended the process (or the time ran out).
  ended+=("$running")
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ] && [ "$(date +%s)" -ge "$deadline" ]; then
    failed+=("$running: did not end within the suite's $budget s (the program was ended)")
    echo "$name: $running did not end within the suite's $budget s; its cases after it did not run" >&2
    break
  fi
  if [ "$status" -gt 128 ]; then
    signal=$((status - 128))
    how="killed by signal $signal, SIG$(kill -l "$signal" 2>/dev/null || echo '?')"
  else
    how="status $status"
  fi
  failed+=("$running: ended the process ($how)")
  echo "$name: $running ended the process ($how); the suite's other cases run on in a new process" >&2
done

for case_text in "${failed[@]}"; do
  echo "failed case: $case_text"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "$suite: ${#failed[@]} failed, $passed passed, $skipped skipped" >&2
  exit 1
fi
if [ "$skipped" -gt 0 ] && [ "$passed" -eq 0 ]; then
  exit 77
fi
exit 0
