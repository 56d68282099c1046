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
  "Planted.IsKilled ended the process \\(killed by signal 9, SIGKILL\\); the suite's other cases run on.*\\[ RUN      \\] Planted.PassesAfterThem\n\\[       OK \\] Planted.PassesAfterThem.*failed case: Planted.Fails\nfailed case: Planted.IsKilled: ended the process \\(killed by signal 9, SIGKILL\\)\nfailed case: Planted.Exits: ended the process \\(status 0\\)\nPlanted: 3 failed, 2 passed, 0 skipped\nstatus 1\n$")
gtest_suite_case(hang PlantedHang 5
  "failed case: PlantedHang.NeverEnds: did not end within the suite's 5 s \\(the program was ended\\)\nPlanted[A-Za-z]*: 1 failed, 0 passed, 0 skipped\nstatus 1\n$")
gtest_suite_case(skipped PlantedSkip 300 "\\[  SKIPPED \\] PlantedSkip.Two.*status 77\n$")
gtest_suite_case(passed PlantedPass 300 "\\[  PASSED  \\] 1 test.*status 0\n$")
