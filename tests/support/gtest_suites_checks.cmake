# The runner of a test program's suites (tests/support/gtest_suite.sh) over a
# program of planted cases: every case that failed is named, also one that
# ended its process (killed, or by exit()), and the suite's cases after it
# still run; a case that does not end is named once the suite's time is up;
# a suite whose every case was skipped counts as skipped.
set(_sample_dir ${CMAKE_CURRENT_BINARY_DIR}/gtest_suite_planted)
# Written only when its text changes, so that configuring again rebuilds nothing.
file(CONFIGURE OUTPUT ${_sample_dir}/sample.cpp @ONLY CONTENT [=[
// Cases planted for the checks of tests/support/gtest_suite.sh.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>

TEST(Planted, Passes) { EXPECT_EQ(1, 1); }
TEST(Planted, Fails) { EXPECT_EQ(1, 2) << "planted failure"; }
TEST(Planted, IsKilled) { std::raise(SIGKILL); }
TEST(Planted, Exits) { std::exit(0); }
TEST(Planted, PassesAfterThem) { EXPECT_EQ(2, 2); }
TEST(PlantedHang, NeverEnds) {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
TEST(PlantedHang, AfterIt) {}
TEST(PlantedSkip, One) { GTEST_SKIP() << "planted skip"; }
TEST(PlantedSkip, Two) { GTEST_SKIP() << "planted skip"; }
TEST(PlantedPass, One) {}
TEST(PlantedPass, DISABLED_Two) { FAIL(); }
]=])
add_executable(gtest_suite_sample ${_sample_dir}/sample.cpp)
target_link_libraries(gtest_suite_sample PRIVATE GTest::gtest GTest::gtest_main)
# gtest_suite_case(NAME SUITE SECONDS EXPECTED): the runner's output and then
# its exit status ("status N") must match EXPECTED.
function(gtest_suite_case name suite seconds expected)
  add_test(NAME gtest_suite.${name}
           COMMAND sh -c "bash \"$4\" \"$1\" \"$2\" \"$3\" 2>&1; echo \"status $?\""
                   gtest_suite $<TARGET_FILE:gtest_suite_sample> ${suite} ${seconds}
                   ${PROJECT_SOURCE_DIR}/tests/support/gtest_suite.sh)
  set_tests_properties(gtest_suite.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}" TIMEOUT 120)
endfunction()
gtest_suite_case(failed_cases Planted 300
  "Planted.IsKilled ended the process \\(killed by signal 9, SIGKILL\\). the suite's other cases run on.*\\[ RUN      \\] Planted.PassesAfterThem\n\\[       OK \\] Planted.PassesAfterThem.*failed case: Planted.Fails\nfailed case: Planted.IsKilled: ended the process \\(killed by signal 9, SIGKILL\\)\nfailed case: Planted.Exits: ended the process \\(status 0\\)\nPlanted: 3 failed, 2 passed, 0 skipped\nstatus 1\n$")
gtest_suite_case(hang PlantedHang 5
  "failed case: PlantedHang.NeverEnds: did not end within the suite's 5 s \\(the program was ended\\)\nPlanted[A-Za-z]*: 1 failed, 0 passed, 0 skipped\nstatus 1\n$")
gtest_suite_case(skipped PlantedSkip 300 "\\[  SKIPPED \\] PlantedSkip.Two.*status 77\n$")
gtest_suite_case(passed PlantedPass 300 "\\[  PASSED  \\] 1 test.*status 0\n$")

# The run of every case in one process (--whole, tests/support/
# gtest_whole.sh) and the suites that take its results: a case that fails
# there but passes alone fails its suite, named as one that leans on another;
# a suite whose cases passed there starts no process; a suite of another run
# (not under the same parent) runs alone.
file(CONFIGURE OUTPUT ${_sample_dir}/whole_sample.cpp @ONLY CONTENT [=[
// Cases planted for the checks of tests/support/gtest_suite.sh --whole.
#include <gtest/gtest.h>

namespace {
bool g_touched = false;
}

TEST(Setter, Touches) { g_touched = true; }
TEST(Leaning, WantsItUntouched) { EXPECT_FALSE(g_touched) << "planted: another case left it touched"; }
TEST(Passing, One) { EXPECT_EQ(1, 1); }
TEST(Failing, One) { EXPECT_EQ(1, 2) << "planted failure"; }
]=])
add_executable(gtest_whole_sample ${_sample_dir}/whole_sample.cpp)
target_link_libraries(gtest_whole_sample PRIVATE GTest::gtest GTest::gtest_main)
set(_runner ${PROJECT_SOURCE_DIR}/tests/support)
set(_results ${_sample_dir}/gtest_whole_sample.whole)
# In the program's own order Setter runs before Leaning.
add_test(NAME gtest_suite.whole_then_suites
         COMMAND sh -c "GTEST_WHOLE_SEED=0 bash \"$1/gtest_whole.sh\" \"$2\" \"$3\" 2>&1; echo \"whole $?\"
                        for suite in Passing Leaning Failing; do
                          bash \"$1/gtest_suite.sh\" \"$2\" $suite 300 \"$3\" 2>&1; echo \"$suite $?\"
                        done"
                 gtest_suite ${_runner} $<TARGET_FILE:gtest_whole_sample> ${_results}.1)
set_tests_properties(gtest_suite.whole_then_suites PROPERTIES TIMEOUT 120 PASS_REGULAR_EXPRESSION
  "every case in one process, in the program's own order\n.*failed case: Leaning.WantsItUntouched\nfailed case: Failing.One\nthe program: 2 failed, 2 passed, 0 skipped\nwhole 1\nPassing: 1 passed, 0 skipped in the run of every case of gtest_whole_sample in one process \\(whole.gtest_whole_sample, seed 0\\)\nPassing 0\nLeaning: 1 of its cases failed in the run of every case.*\\[  PASSED  \\] 1 test.*failed case: Leaning.WantsItUntouched: failed in the run of every case of gtest_whole_sample in one process \\(whole.gtest_whole_sample, seed 0. GTEST_WHOLE_SEED=0 repeats it\\) and passes alone: it leans on what another case did\nLeaning: 1 failed, 1 passed, 0 skipped\nLeaning 1\nFailing: 1 of its cases failed.*planted failure.*failed case: Failing.One\nFailing: 1 failed, 0 passed, 0 skipped\nFailing 1\n$")
# A suite of another ctest run than the whole program's runs alone.
add_test(NAME gtest_suite.whole_of_another_run
         COMMAND sh -c "sh -c 'bash \"$1/gtest_whole.sh\" \"$2\" \"$3\"' >/dev/null 2>&1
                        bash \"$1/gtest_suite.sh\" \"$2\" Passing 300 \"$3\" 2>&1; echo \"status $?\""
                 gtest_suite ${_runner} $<TARGET_FILE:gtest_whole_sample> ${_results}.2)
set_tests_properties(gtest_suite.whole_of_another_run PROPERTIES TIMEOUT 120
  PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test.*status 0\n$" FAIL_REGULAR_EXPRESSION "in the run of every case")
# A program that ends outside its cases, before the end of its run (here
# after its last case), fails: the cases after that point would never run.
file(CONFIGURE OUTPUT ${_sample_dir}/ender_sample.cpp @ONLY CONTENT [=[
// A program planted for the checks of tests/support/gtest_suite.sh: it ends
// with status 0 once its cases are done, before GoogleTest's last lines.
#include <gtest/gtest.h>

#include <unistd.h>

namespace {
class Ender : public testing::Environment {
public:
  void TearDown() override { _exit(0); }
};
const testing::Environment* const g_ender = testing::AddGlobalTestEnvironment(new Ender);
}  // namespace

TEST(Ended, Passes) { EXPECT_EQ(1, 1); }
]=])
add_executable(gtest_ender_sample ${_sample_dir}/ender_sample.cpp)
target_link_libraries(gtest_ender_sample PRIVATE GTest::gtest GTest::gtest_main)
add_test(NAME gtest_suite.ended_outside_its_cases
         COMMAND sh -c "bash \"$1/gtest_suite.sh\" \"$2\" Ended 300 2>&1; echo \"suite $?\"
                        bash \"$1/gtest_whole.sh\" \"$2\" \"$3\" 2>&1; echo \"whole $?\"; grep -c complete \"$3\""
                 gtest_suite ${_runner} $<TARGET_FILE:gtest_ender_sample> ${_sample_dir}/gtest_ender_sample.whole)
set_tests_properties(gtest_suite.ended_outside_its_cases PROPERTIES TIMEOUT 120 PASS_REGULAR_EXPRESSION
  "failed case: Ended\\.\\*: the program ended \\(status 0\\) outside its cases, before the end of its run\nEnded: 1 failed, 1 passed, 0 skipped\nsuite 1\n.*failed case: \\*: the program ended \\(status 0\\) outside its cases, before the end of its run\nthe program: 1 failed, 1 passed, 0 skipped\n.*whole 1\n0\n$")

# A run that selects cases fails when it selects none, or fewer than it names
# (a suite or a case renamed, a filter that matches nothing).
gtest_suite_case(selects_none NoSuchSuite 300
  "failed case: NoSuchSuite\\.\\*: no case ran \\(the program has no suite NoSuchSuite\\)\nNoSuchSuite: 1 failed, 0 passed, 0 skipped\nstatus 1\n$")
gtest_suite_case(selects_fewer Planted.Passes:Planted.Renamed 300
  "\\[       OK \\] Planted.Passes .*failed case: Planted.Renamed: did not run \\(the program has no such case\\)\nPlanted.Passes:Planted.Renamed: 1 failed, 1 passed, 0 skipped\nstatus 1\n$")
# A case that does not end is named after its own bound (VEXO_CASE_SECONDS),
# long before the suite's time is up, and the cases after it run.
add_test(NAME gtest_suite.hang_of_one_case
         COMMAND sh -c "VEXO_CASE_SECONDS=3 bash \"$1/gtest_suite.sh\" \"$2\" PlantedHang 300 2>&1; echo \"status $?\""
                 gtest_suite ${_runner} $<TARGET_FILE:gtest_suite_sample>)
set_tests_properties(gtest_suite.hang_of_one_case PROPERTIES TIMEOUT 120 PASS_REGULAR_EXPRESSION
  "PlantedHang.NeverEnds did not end within 3 s. the suite's other cases run on in a new process\n.*\\[       OK \\] PlantedHang.AfterIt .*failed case: PlantedHang.NeverEnds: did not end within 3 s \\(the program was ended\\)\nPlantedHang: 1 failed, 1 passed, 0 skipped\nstatus 1\n$")

# Failures that show outside a case's own result line, beside an ordinary
# failure in another suite, each named in the run they happen in: a failing
# TearDownTestSuite, a failing case whose last output has no newline, a case
# that prints a line like its own end and then fails, and a passing case
# that crashes the program at its exit.
file(CONFIGURE OUTPUT ${_sample_dir}/outside_sample.cpp @ONLY CONTENT [=[
// Cases planted for the checks of tests/support/gtest_suite.sh: failures
// outside a case's own lines.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

TEST(Failing, One) { EXPECT_EQ(1, 2) << "planted failure"; }
class TornDown : public testing::Test {
public:
  static void TearDownTestSuite() { ADD_FAILURE() << "planted failure in TearDownTestSuite"; }
};
TEST_F(TornDown, Passes) {}
TEST(NoNewline, Fails) {
  ADD_FAILURE() << "planted failure";
  std::printf("planted output without a newline");
  std::fflush(stdout);
}
TEST(FakeOk, Fails) {
  std::printf("[       OK ] FakeOk.Fails (0 ms)\n");
  ADD_FAILURE() << "planted failure after a line like its end";
}
TEST(CrashAtExit, Passes) {
  std::atexit([] { std::raise(SIGKILL); });
}
]=])
add_executable(gtest_outside_sample ${_sample_dir}/outside_sample.cpp)
target_link_libraries(gtest_outside_sample PRIVATE GTest::gtest GTest::gtest_main)
add_test(NAME gtest_suite.failures_outside_cases
         COMMAND sh -c "GTEST_WHOLE_SEED=0 bash \"$1/gtest_whole.sh\" \"$2\" \"$3\" 2>&1; echo \"whole $?\"
                        for suite in TornDown NoNewline FakeOk; do
                          bash \"$1/gtest_suite.sh\" \"$2\" $suite 300 \"$3\" 2>&1; echo \"$suite $?\"
                        done"
                 gtest_suite ${_runner} $<TARGET_FILE:gtest_outside_sample> ${_sample_dir}/gtest_outside_sample.whole)
set_tests_properties(gtest_suite.failures_outside_cases PROPERTIES TIMEOUT 120 PASS_REGULAR_EXPRESSION
  "failed case: Failing.One\nfailed case: NoNewline.Fails\nfailed case: FakeOk.Fails\nfailed case: TornDown.\\*: its SetUpTestSuite or TearDownTestSuite failed \\([^)]*outside_sample.cpp:[0-9]+, after TornDown.Passes ended\\)\nfailed case: \\*: the program ended \\(killed by signal 9, SIGKILL\\) after its last case\nthe program: 5 failed, 2 passed, 0 skipped\n.*whole 1\n.*failed case: TornDown.\\*: its SetUpTestSuite or TearDownTestSuite failed [^\n]*\nTornDown: 1 failed, 1 passed, 0 skipped\nTornDown 1\n.*failed case: NoNewline.Fails\nNoNewline: 1 failed, 0 passed, 0 skipped\nNoNewline 1\n.*failed case: FakeOk.Fails\nFakeOk: 1 failed, 0 passed, 0 skipped\nFakeOk 1\n$")

# What the caller's environment may hold of GoogleTest's own (a shard, a
# filter, brief output) leaves no case out: the runner clears it, and so does
# the tests' environment (scripts/test_env.sh); a case that failed in the
# whole run and does not run alone fails its suite; the whole run reports
# the cases it skipped and the disabled ones, and so does the test command
# at its end (skipped_cases of scripts/test_env.sh).
file(CONFIGURE OUTPUT ${_sample_dir}/report_sample.cpp @ONLY CONTENT [=[
// Cases planted for the checks of tests/support/gtest_suite.sh: skipped and
// disabled cases, and a case that only the whole run has.
#include <gtest/gtest.h>

#include <cstdlib>

TEST(Mixed, Passes) {}
TEST(Mixed, Skips) { GTEST_SKIP() << "planted skip"; }
TEST(Mixed, DISABLED_Off) { FAIL() << "planted failure in a disabled case"; }
TEST(DISABLED_Off, Case) { FAIL() << "planted failure in a disabled suite"; }
TEST(Vanishing, Stays) {}

namespace {
class OnlyInTheWholeRun : public testing::Test {
public:
  void TestBody() override { FAIL() << "planted failure"; }
};
// Registered only where the variable is set: the whole run below has it, the
// suite run alone does not.
const bool g_only_in_the_whole_run =
    std::getenv("PLANTED_IN_THE_WHOLE_RUN") != nullptr &&
    testing::RegisterTest("Vanishing", "OnlyInTheWholeRun", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> testing::Test* { return new OnlyInTheWholeRun; }) != nullptr;
}  // namespace
]=])
add_executable(gtest_report_sample ${_sample_dir}/report_sample.cpp)
target_link_libraries(gtest_report_sample PRIVATE GTest::gtest GTest::gtest_main)
add_test(NAME gtest_suite.environment_and_vanished_cases
         COMMAND bash -c "GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=1 GTEST_FILTER=Passing.* GTEST_BRIEF=1 GTEST_COLOR=yes \\
                            bash \"$1/gtest_suite.sh\" \"$2\" Failing 300 2>&1; echo \"sharded $?\"
                          export GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=1; . \"$5/scripts/test_env.sh\"; test_environment
                          echo \"GoogleTest's variables: $(env | grep -c '^GTEST_')\"
                          PLANTED_IN_THE_WHOLE_RUN=1 bash \"$1/gtest_whole.sh\" \"$3\" \"$4\" >/dev/null 2>&1; echo \"whole $?\"
                          bash \"$1/gtest_suite.sh\" \"$3\" Vanishing 300 \"$4\" 2>&1; echo \"Vanishing $?\""
                 gtest_suite ${_runner} $<TARGET_FILE:gtest_whole_sample> $<TARGET_FILE:gtest_report_sample>
                 ${_sample_dir}/gtest_report_sample.whole.1 ${PROJECT_SOURCE_DIR})
set_tests_properties(gtest_suite.environment_and_vanished_cases PROPERTIES TIMEOUT 120 PASS_REGULAR_EXPRESSION
  "planted failure.*failed case: Failing.One\nFailing: 1 failed, 0 passed, 0 skipped\nsharded 1\nGoogleTest's variables: 0\nwhole 1\n.*failed case: Vanishing.OnlyInTheWholeRun: failed in the run of every case of gtest_report_sample in one process \\(whole.gtest_report_sample, seed [0-9]+. GTEST_WHOLE_SEED=[0-9]+ repeats it\\) and did not run alone\nVanishing: 1 failed, 1 passed, 0 skipped\nVanishing 1\n$")
add_test(NAME gtest_suite.skips_reported
         COMMAND bash -c "bash \"$1/gtest_whole.sh\" \"$2\" \"$3\" 2>&1; echo \"whole $?\"
                          . \"$4/scripts/test_env.sh\"; skipped_cases \"$3\""
                 gtest_suite ${_runner} $<TARGET_FILE:gtest_report_sample> ${_sample_dir}/gtest_report_sample.whole
                 ${PROJECT_SOURCE_DIR})
set_tests_properties(gtest_suite.skips_reported PROPERTIES TIMEOUT 120 PASS_REGULAR_EXPRESSION
  "cases skipped \\(GTEST_SKIP\\): 1\n  Mixed.Skips: planted skip\ncases disabled \\(DISABLED_\\): 2\n  (Mixed.DISABLED_Off\n  DISABLED_Off.Case|DISABLED_Off.Case\n  Mixed.DISABLED_Off)\nwhole 0\ncases skipped \\(GTEST_SKIP\\): 1\n  gtest_report_sample: Mixed.Skips: planted skip\ncases disabled \\(DISABLED_\\): 2\n  gtest_report_sample: (Mixed.DISABLED_Off\n  gtest_report_sample: DISABLED_Off.Case|DISABLED_Off.Case\n  gtest_report_sample: Mixed.DISABLED_Off)\n$")

# A case that writes GoogleTest's last lines itself and ends the program (its
# count of cases that of the ones begun) hides the cases after it: the run
# compares what it recorded with the program's own list (--gtest_list_tests),
# and each case listed and never recorded fails, in the whole run and in the
# suite's own.
file(CONFIGURE OUTPUT ${_sample_dir}/fake_end_sample.cpp @ONLY CONTENT [=[
// Cases planted for the checks of tests/support/gtest_suite.sh: a case that
// ends the program with GoogleTest's own last lines, before a failing case.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

TEST(PlantedEnd, FakeEnd) {
  std::printf("[       OK ] PlantedEnd.FakeEnd (0 ms)\n[----------] 2 tests from PlantedEnd (0 ms total)\n\n"
              "[----------] Global test environment tear-down\n"
              "[==========] 1 test from 1 test suite ran. (0 ms total)\n[  PASSED  ] 1 test.\n");
  std::fflush(stdout);
  _exit(0);
}
TEST(PlantedEnd, FailsAfterIt) { FAIL() << "planted failure after the fake end"; }
TEST(PlantedAfter, Passes) {}
]=])
add_executable(gtest_fake_end_sample ${_sample_dir}/fake_end_sample.cpp)
target_link_libraries(gtest_fake_end_sample PRIVATE GTest::gtest GTest::gtest_main)
add_test(NAME gtest_suite.fake_end
         COMMAND sh -c "GTEST_WHOLE_SEED=0 bash \"$1/gtest_whole.sh\" \"$2\" \"$3\" 2>&1; echo \"whole $?\"
                        bash \"$1/gtest_suite.sh\" \"$2\" PlantedEnd 300 \"$3\" 2>&1; echo \"suite $?\""
                 gtest_suite ${_runner} $<TARGET_FILE:gtest_fake_end_sample> ${_sample_dir}/gtest_fake_end_sample.whole)
set_tests_properties(gtest_suite.fake_end PROPERTIES TIMEOUT 120 PASS_REGULAR_EXPRESSION
  "failed case: PlantedEnd.FailsAfterIt: listed by the program \\(--gtest_list_tests\\) and never run\nfailed case: PlantedAfter.Passes: listed by the program \\(--gtest_list_tests\\) and never run\nthe program: 2 failed, 1 passed, 0 skipped\n.*whole 1\n.*failed case: PlantedEnd.FailsAfterIt: listed by the program \\(--gtest_list_tests\\) and never run\nPlantedEnd: 1 failed, 1 passed, 0 skipped\nsuite 1\n$")

# A whole run whose count of cases is not that of the cases it showed (a
# program of GoogleTest's lines, a script: it shows S.A and says that 2 cases
# ran, and ends with 1) leaves its suites nothing to take: the suite S runs
# alone and fails, whether the program's list names S.B or not; and a suite
# whose listed case has no outcome in a whole run's file fails itself.
file(CONFIGURE OUTPUT ${_sample_dir}/count_sample.sh @ONLY CONTENT [=[
#!/bin/sh
# A program planted for the checks of tests/support/gtest_suite.sh: it says
# that two cases ran and shows one. PLANTED_LIST=short leaves S.B out of its
# list of cases.
for argument in "$@"; do
  case "$argument" in
  --gtest_list_tests)
    printf 'S.\n  A\n'
    [ "${PLANTED_LIST:-}" = short ] || printf '  B\n'
    exit 0
    ;;
  --gtest_filter=*) filter=${argument#--gtest_filter=} ;;
  esac
done
[ "$filter" = "*" ] || echo "Note: Google Test filter = $filter"
printf '[==========] Running 2 tests from 1 test suite.\n[----------] 2 tests from S\n'
printf '[ RUN      ] S.A\n[       OK ] S.A (0 ms)\n[----------] 2 tests from S (0 ms total)\n\n'
printf '[==========] 2 tests from 1 test suite ran. (0 ms total)\n[  PASSED  ] 2 tests.\n'
exit 1
]=])
file(CHMOD ${_sample_dir}/count_sample.sh PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
add_test(NAME gtest_suite.count_without_cases
         COMMAND sh -c "for list in whole short; do
                          PLANTED_LIST=$list bash \"$1/gtest_whole.sh\" \"$2\" \"$3\" >/dev/null 2>&1; echo \"$list: whole $?\"
                          PLANTED_LIST=$list bash \"$1/gtest_suite.sh\" \"$2\" S 300 \"$3\" 2>&1; echo \"$list: S $?\"
                        done
                        start=$(cut -d' ' -f22 /proc/$$/stat)
                        printf 'run %s %s\\nseed 1\\nok Setter.Touches\\nlisted Setter.Touches\\nlisted Passing.One\\ncomplete\\n' $$ $start >\"$5\"
                        bash \"$1/gtest_suite.sh\" \"$4\" Passing 300 \"$5\" 2>&1; echo \"written: Passing $?\""
                 gtest_suite ${_runner} ${_sample_dir}/count_sample.sh ${_sample_dir}/count_sample.whole
                 $<TARGET_FILE:gtest_whole_sample> ${_results}.4)
set_tests_properties(gtest_suite.count_without_cases PROPERTIES TIMEOUT 120 PASS_REGULAR_EXPRESSION
  "whole: whole 1\nS: the run of every case of count_sample.sh in one process \\(whole.count_sample.sh, seed [0-9]+\\) counted cases it did not show .*failed case: S.B: listed by the program \\(--gtest_list_tests\\) and never run\n.*whole: S 1\nshort: whole 1\nS: the run of every case .*counted cases it did not show.*failed case: S.\\*: the program says 2 cases ran, and 1 began in its output\n.*short: S 1\nPassing: 1 of its cases failed in the run of every case of gtest_whole_sample in one process, or had no outcome there .*failed case: Passing.One: had no outcome of its own in the run of every case of gtest_whole_sample in one process \\(whole.gtest_whole_sample, seed 1. GTEST_WHOLE_SEED=1 repeats it\\)\nPassing: 1 failed, 1 passed, 0 skipped\nwritten: Passing 1\n$")

# The variables GoogleTest reads (tests/support/googletest_variables.py, from
# its installed source) leave no case out: each is set (fail-fast among them,
# which would skip every case after a failure), the runner and the tests'
# environment clear every one, and the whole run names both failures of the
# program's own order.
file(CONFIGURE OUTPUT ${_sample_dir}/environment_sample.cpp @ONLY CONTENT [=[
// A case planted for the checks of tests/support/gtest_suite.sh: it fails for
// each of GoogleTest's variables (listed in the file PLANTED_VARIABLES names)
// that its environment holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

TEST(Environment, HoldsNoneOfGoogleTests) {
  const char* list = std::getenv("PLANTED_VARIABLES");
  ASSERT_NE(list, nullptr);
  std::ifstream names(list);
  std::string name;
  int count = 0;
  while (names >> name) {
    if (name == "kept") {
      names >> name;
      continue;
    }
    ++count;
    EXPECT_EQ(std::getenv(name.c_str()), nullptr) << name << " reached the case";
  }
  EXPECT_GT(count, 20);
}
]=])
add_executable(gtest_environment_sample ${_sample_dir}/environment_sample.cpp)
target_link_libraries(gtest_environment_sample PRIVATE GTest::gtest GTest::gtest_main)
add_test(NAME gtest_suite.googletest_environment
         COMMAND bash -c "set -o pipefail
                          python3 \"$6/tests/support/googletest_variables.py\" >\"$5\" || exit 1
                          for name in $(grep -v '^kept ' \"$5\"); do export \"$name=1\"; done
                          export GTEST_FILTER=Passing.* GTEST_OUTPUT=json:/dev/null
                          PLANTED_VARIABLES=\"$5\" bash \"$1/gtest_suite.sh\" \"$2\" Environment 300 2>&1; echo \"runner $?\"
                          GTEST_WHOLE_SEED=0 bash \"$1/gtest_whole.sh\" \"$3\" \"$4\" 2>&1; echo \"whole $?\"
                          . \"$6/scripts/test_env.sh\"; test_environment
                          echo \"left by the tests' environment: $(grep -v '^kept ' \"$5\" | while read -r name; do printenv \"$name\" >/dev/null && printf '%s ' \"$name\"; done)\""
                 gtest_suite ${_runner} $<TARGET_FILE:gtest_environment_sample> $<TARGET_FILE:gtest_whole_sample>
                 ${_results}.3 ${_sample_dir}/googletest_variables.txt ${PROJECT_SOURCE_DIR})
set_tests_properties(gtest_suite.googletest_environment PROPERTIES TIMEOUT 120 PASS_REGULAR_EXPRESSION
  "\\[  PASSED  \\] 1 test.*runner 0\n.*failed case: Leaning.WantsItUntouched\nfailed case: Failing.One\nthe program: 2 failed, 2 passed, 0 skipped\n.*whole 1\nleft by the tests' environment: \n$")

# A main() of a program's own that sets GoogleTest's filter (here: after
# InitGoogleTest, leaving a failing suite out of the run and of the list) is
# named: the filter GoogleTest says it ran with is the runner's.
file(CONFIGURE OUTPUT ${_sample_dir}/own_main_sample.cpp @ONLY CONTENT [=[
// A program planted for the checks of tests/support/gtest_suite.sh: its own
// main() filters a failing suite out.
#include <gtest/gtest.h>

TEST(Shown, Passes) {}
TEST(Hidden, Fails) { FAIL() << "planted failure in a suite main() filters out"; }

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(filter, "-Hidden.*");
  return RUN_ALL_TESTS();
}
]=])
add_executable(gtest_own_main_sample ${_sample_dir}/own_main_sample.cpp)
target_link_libraries(gtest_own_main_sample PRIVATE GTest::gtest)
add_test(NAME gtest_suite.main_filters
         COMMAND sh -c "bash \"$1/gtest_whole.sh\" \"$2\" \"$3\" 2>&1; echo \"whole $?\"
                        bash \"$1/gtest_suite.sh\" \"$2\" Shown 300 2>&1; echo \"Shown $?\""
                 gtest_suite ${_runner} $<TARGET_FILE:gtest_own_main_sample> ${_sample_dir}/gtest_own_main_sample.whole)
set_tests_properties(gtest_suite.main_filters PROPERTIES TIMEOUT 120 PASS_REGULAR_EXPRESSION
  "failed case: \\*: the program ran with the filter '-Hidden.\\*', not the runner's '\\*' \\(a main\\(\\) of its own that sets GoogleTest's filter\\)\n.*whole 1\n.*failed case: Shown.\\*: the program ran with the filter '-Hidden.\\*', not the runner's 'Shown.\\*' .*Shown 1\n$")
