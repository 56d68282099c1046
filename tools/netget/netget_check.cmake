# Runs netget with ARGS (a list; "@PORT@" is the port of a test server that
# serves ROUTES, see netget_server.cpp) and checks its exit status against
# STATUS, its standard output against the file EXPECTED (when given), its
# error text against ERROR (a regular expression; empty: none at all) and its
# running time against SECONDS (when given: it must end sooner).
include(${CMAKE_CURRENT_LIST_DIR}/../../tests/support/check_run.cmake)
string(TIMESTAMP start "%s")
execute_process(COMMAND ${SERVER} ${ROUTES} -- ${TOOL} ${ARGS}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
string(TIMESTAMP end "%s")
vexo_check_run("netget ${ARGS}" "${status}" "${output}" "${errors}")
if(SECONDS)
  math(EXPR took "${end} - ${start}")
  if(took GREATER_EQUAL SECONDS)
    message(FATAL_ERROR "netget ${ARGS}: took ${took} s, expected under ${SECONDS}")
  endif()
endif()
