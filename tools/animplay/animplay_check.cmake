# Runs animplay with ARGS (a list) inside DIR and checks its exit status
# against STATUS; its standard output must equal the file EXPECTED when one
# is given, and its error text must match ERROR (a regular expression; empty:
# no error text at all).
include(${CMAKE_CURRENT_LIST_DIR}/../../tests/support/check_run.cmake)
execute_process(COMMAND ${TOOL} ${ARGS} WORKING_DIRECTORY ${DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
vexo_check_run("animplay ${ARGS}" "${status}" "${output}" "${errors}")
