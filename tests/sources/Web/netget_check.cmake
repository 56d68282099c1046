# Runs netget with ARGS (a list; "@PORT@" is the port of a test server that
# serves ROUTES, see netget_server.cpp) and checks its exit status against
# STATUS, its standard output against the file EXPECTED (when given), its
# error text against ERROR (a regular expression; empty: none at all) and its
# running time against SECONDS (when given: it must end sooner).
string(TIMESTAMP start "%s")
execute_process(COMMAND ${SERVER} ${ROUTES} -- ${TOOL} ${ARGS}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
string(TIMESTAMP end "%s")
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "netget ${ARGS}: status ${status}, expected ${STATUS}; output '${output}' errors '${errors}'")
endif()
if(EXPECTED)
  file(READ ${EXPECTED} expected)
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "netget ${ARGS} printed\n${output}\ninstead of\n${expected}")
  endif()
endif()
if(ERROR STREQUAL "")
  if(NOT errors STREQUAL "")
    message(FATAL_ERROR "netget ${ARGS}: unexpected error text '${errors}'")
  endif()
elseif(NOT errors MATCHES "${ERROR}")
  message(FATAL_ERROR "netget ${ARGS}: error text '${errors}' does not match '${ERROR}'")
endif()
if(SECONDS)
  math(EXPR took "${end} - ${start}")
  if(took GREATER_EQUAL SECONDS)
    message(FATAL_ERROR "netget ${ARGS}: took ${took} s, expected under ${SECONDS}")
  endif()
endif()
