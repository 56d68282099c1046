#!/usr/bin/env bash
# Runs a GoogleTest program whole, all its tests in one process, in an order
# shuffled by a seed that it prints first:
#   gtest_whole.sh PROGRAM
# CTest runs every test case in a process of its own, which hides a test that
# leans on what an earlier one left in the process (a singleton made, a
# generator drawn from, a registry filled). GTEST_WHOLE_SEED=N repeats a
# run's order; 0 keeps the program's own order.
set -euo pipefail
program=$1
seed=${GTEST_WHOLE_SEED:-$(($(date +%s%N) / 1000 % 99999 + 1))}
if [ "$seed" = 0 ]; then
  echo "$(basename "$program"): every test in one process, in the program's own order"
  exec "$program" --gtest_brief=1
fi
echo "$(basename "$program"): every test in one process, shuffled with seed $seed (GTEST_WHOLE_SEED=$seed repeats the order)"
exec "$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1
