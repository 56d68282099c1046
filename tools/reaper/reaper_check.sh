#!/usr/bin/env bash
# reaper_check.sh CASE REAPER: runs a command under the reaper and checks its
# exit status, its stderr and that nothing the command started still runs.
#   clean     a command that leaves nothing: its own status (3), no line
#   left      a command that leaves a sleep in the background: status 1, a
#             line naming the sleep's pid and command line and one counting
#             what was left, the sleep gone
#   detached  a command whose sleep went into a session of its own after its
#             parent ended (as a daemon does), the command failing with 4:
#             status 4, the sleep named and gone
#   outlived  a command (as ctest) whose child (a test) leaves a sleep
#             running and ends a second later, the sleep ending by itself 6 s
#             after it started and the command 9 s after with 0: status 1,
#             the sleep named as left running after its test ended, with the
#             test's command line, and gone long before it would have ended
#   outlived_unseen  the same with a test that ends at once, too soon for the
#             reaper's look: the sleep named all the same
set -euo pipefail
case_name=$1
reaper=$2
# A command line no other program has: the leftover is found by it.
mark="300.$$"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

case "$case_name" in
clean) command="exit 3"; expected=3 ;;
left) command="sleep $mark & exit 0"; expected=1 ;;
detached) command="(setsid sleep $mark &); exit 4"; expected=4 ;;
outlived) mark="6.$$"; command="sh -c 'sleep $mark & sleep 1; exit 0'; sleep 9; exit 0"; expected=1 ;;
outlived_unseen) mark="6.$$"; command="sh -c 'sleep $mark & exit 0'; sleep 9; exit 0"; expected=1 ;;
*) fail "unknown case $case_name" ;;
esac

status=0
errors=$(timeout 30 "$reaper" sh -c "$command" 2>&1 >/dev/null) || status=$?
[ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected (stderr: $errors)"
if [ "$case_name" = clean ]; then
  [ -z "$errors" ] || fail "stderr: $errors"
elif [ "${case_name%_unseen}" = outlived ]; then
  test_line="sh -c sleep $mark & sleep 1; exit 0"
  [ "$case_name" = outlived ] || test_line="one too short to be seen"
  # A test that ends at once is seen now and then all the same, on a busy
  # machine: then it is named by its own line.
  [[ "$errors" =~ ^reaper:\ left\ running\ after\ its\ test\ ended:\ ([0-9]+)\ sleep\ $mark\ \(the\ test:\ (.*)\)$ ]] &&
    { [ "${BASH_REMATCH[2]}" = "$test_line" ] ||
      { [ "$case_name" = outlived_unseen ] && [ "${BASH_REMATCH[2]}" = "sh -c sleep $mark & exit 0" ]; }; } ||
    fail "not the leftover's line: $errors"
  pid=${BASH_REMATCH[1]}
  ! kill -0 "$pid" 2>/dev/null || fail "the leftover $pid still runs"
else
  [[ "$errors" =~ ^reaper:\ left\ running:\ ([0-9]+)\ sleep\ $mark$'\n'reaper:\ 1\ process\ left\ running\ after\ sh\ ended,\ killed$ ]] ||
    fail "not the leftover's line and the count: $errors"
  pid=${BASH_REMATCH[1]}
  ! kill -0 "$pid" 2>/dev/null || fail "the leftover $pid still runs"
fi
! pgrep -f "^sleep $mark\$" >/dev/null || fail "a sleep $mark still runs"
echo "ok: $case_name"
