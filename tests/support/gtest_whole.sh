#!/usr/bin/env bash
# Runs a GoogleTest program whole, every case in one process, in an order
# shuffled by a seed that it prints first, and writes what each case came to
# for the program's suites to read (tests/support/gtest_suite.sh --whole):
#   gtest_whole.sh PROGRAM WHOLE
# A suite run alone hides a case that leans on what an earlier one left in
# the process (a singleton made, a generator drawn from, a registry filled).
# GTEST_WHOLE_SEED=N repeats a run's order; 0 keeps the program's own order.
# A case that ends the process (a crash, an exit, even with status 0) is
# named, and the cases after it run on in a new process.
exec bash "$(dirname "${BASH_SOURCE[0]}")/gtest_suite.sh" "$1" --whole 870 "$2"
