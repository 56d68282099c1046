#!/usr/bin/env bash
# Runs a GoogleTest program whole, all its tests in one process, in an order
# shuffled by a seed that it prints first:
#   gtest_whole.sh PROGRAM
# CTest runs every test case in a process of its own, which hides a test that
# leans on what an earlier one left in the process (a singleton made, a
# generator drawn from, a registry filled). GTEST_WHOLE_SEED=N repeats a
# run's order; 0 keeps the program's own order.
# A program that ends before its last test (a test, or something it left
# running, ended the process) fails, whatever its status: GoogleTest's
# premature-exit file is still there then.
set -euo pipefail
program=$1
seed=${GTEST_WHOLE_SEED:-$(($(date +%s%N) / 1000 % 99999 + 1))}
name=$(basename "$program")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TEST_PREMATURE_EXIT_FILE="$scratch/premature"
order=(--gtest_shuffle --gtest_random_seed="$seed")
if [ "$seed" = 0 ]; then
  echo "$name: every test in one process, in the program's own order"
  order=()
else
  echo "$name: every test in one process, shuffled with seed $seed (GTEST_WHOLE_SEED=$seed repeats the order)"
fi
status=0
"$program" "${order[@]}" --gtest_brief=1 || status=$?
if [ -e "$TEST_PREMATURE_EXIT_FILE" ]; then
  echo "$name: the program ended (status $status) before its last test had run" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "$name: failed with the seed $seed (GTEST_WHOLE_SEED=$seed repeats the order)" >&2
fi
exit "$status"
