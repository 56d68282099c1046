# Runs tutorialprobe with ARGS (a list) and checks its exit status (STATUS),
# its standard output (the content of EXPECTED, when given) and its error
# text (ERROR, a regular expression; empty: none).
include(${CMAKE_CURRENT_LIST_DIR}/../../support/check_run.cmake)
execute_process(COMMAND ${TOOL} ${ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
vexo_check_run("tutorialprobe ${ARGS}" "${status}" "${output}" "${errors}")
