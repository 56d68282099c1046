# reaper COMMAND [ARGS...]: runs COMMAND as a child subreaper and fails,
# naming them, when processes it started are still running once it has ended
# (tools/reaper/reaper.cpp). scripts/test.sh and scripts/soak.sh run CTest
# under it.
add_executable(reaper ${CMAKE_CURRENT_LIST_DIR}/reaper.cpp)

# reaper.CASE: see tools/reaper/reaper_check.sh.
foreach(_case clean left detached outlived outlived_unseen)
  add_test(NAME reaper.${_case}
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/reaper_check.sh ${_case} $<TARGET_FILE:reaper>)
  set_tests_properties(reaper.${_case} PROPERTIES TIMEOUT 60)
endforeach()
