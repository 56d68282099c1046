#!/usr/bin/env bash
# test_env_check.sh CASE WORK: checks of what scripts/test_env.sh gives the
# test runs, over a ctest folder of its own (WORK, a CTestTestfile.cmake of
# two tests written here):
#   selections  a ctest run with the schedule's options (ctest_schedule)
#               whose selection picks no test fails, with ctest's "No tests
#               were found"; selects_tests names each part of a selection
#               that picks no test, and passes a selection whose every part
#               picks one
set -euo pipefail
case_name=$1
work=$2
. "$(dirname "${BASH_SOURCE[0]}")/test_env.sh"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
printf 'add_test(planted.kept true)\nadd_test(planted.other true)\n' >"$work/CTestTestfile.cmake"
case "$case_name" in
selections)
  mapfile -t schedule < <(ctest_schedule "$work" 1)
  status=0
  output=$(ctest --test-dir "$work" "${schedule[@]}" -R '^planted\.renamed$' 2>&1) || status=$?
  [ "$status" -ne 0 ] || fail "a selection of no test passed: $output"
  grep -q 'No tests were found' <<<"$output" || fail "not ctest's words for a selection of no test: $output"
  status=0
  errors=$(selects_tests "$work" '^planted\.kept$|^planted\.renamed$|(x|y)gone' 2>&1) || status=$?
  [ "$status" -eq 1 ] || fail "selects_tests ended with $status over parts that pick no test"
  [ "$errors" = "no test matches \"^planted\\.renamed\$\" (of the selection \"^planted\\.kept\$|^planted\\.renamed\$|(x|y)gone\")
no test matches \"(x|y)gone\" (of the selection \"^planted\\.kept\$|^planted\\.renamed\$|(x|y)gone\")" ] ||
    fail "not the parts that pick no test: $errors"
  selects_tests "$work" '^planted\.(kept|other)$|other' || fail "a selection whose every part picks a test failed"
  ;;
*) fail "unknown case $case_name" ;;
esac
echo "ok: $case_name"
