# Runs flowprobe with ARGS (a list) inside DIR and checks its exit status
# against STATUS; its standard output must equal the file EXPECTED when one
# is given, its error text must match ERROR (a regular expression; empty: no
# error text at all), and each picture of SHOTS (a list of "written=golden"
# pairs) must equal its golden picture byte for byte (VEXO_UPDATE_GOLDEN=1:
# refreshes the goldens, see tests/support/golden.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/../../tests/support/check_run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../tests/support/golden.cmake)
execute_process(COMMAND ${TOOL} ${ARGS} WORKING_DIRECTORY ${DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
# The sound library's complaints about a machine without sound are not ours.
string(REGEX REPLACE "ALSA lib [^\n]*\n" "" errors "${errors}")
vexo_check_run("flowprobe ${ARGS}" "${status}" "${output}" "${errors}")
foreach(pair ${SHOTS})
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 written)
  list(GET pair 1 golden)
  vexo_compare_golden(${written} ${golden} "flowprobe ${ARGS}: ")
endforeach()
