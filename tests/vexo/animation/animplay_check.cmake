# Runs animplay with ARGS (a list) inside DIR and checks its exit status
# against STATUS; its standard output must equal the file EXPECTED when one
# is given, and its error text must match ERROR (a regular expression; empty:
# no error text at all).
execute_process(COMMAND ${TOOL} ${ARGS} WORKING_DIRECTORY ${DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "animplay ${ARGS}: status ${status}, expected ${STATUS}; output '${output}' errors '${errors}'")
endif()
if(EXPECTED)
  file(READ ${EXPECTED} expected)
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "animplay ${ARGS} printed\n${output}\ninstead of\n${expected}")
  endif()
endif()
if(ERROR STREQUAL "")
  if(NOT errors STREQUAL "")
    message(FATAL_ERROR "animplay ${ARGS}: unexpected error text '${errors}'")
  endif()
elseif(NOT errors MATCHES "${ERROR}")
  message(FATAL_ERROR "animplay ${ARGS}: error text '${errors}' does not match '${ERROR}'")
endif()
