# Runs worldstep with ARGS inside DIR and checks its exit status against
# STATUS; with status 0 its output must equal the file EXPECTED (in DIR),
# otherwise its error text must match EXPECTED (a regular expression).
execute_process(COMMAND ${TOOL} ${ARGS} WORKING_DIRECTORY ${DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "worldstep ${ARGS}: status ${status}, expected ${STATUS}; output '${output}' errors '${errors}'")
endif()
if(STATUS EQUAL 0)
  file(READ ${DIR}/${EXPECTED} expected)
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "worldstep ${ARGS} printed\n${output}\ninstead of\n${expected}")
  endif()
elseif(NOT errors MATCHES "${EXPECTED}")
  message(FATAL_ERROR "worldstep ${ARGS}: error text '${errors}' does not match '${EXPECTED}'")
endif()
