# Runs scene2xml on INPUT inside DIR and checks its exit status against
# STATUS; with status 0 its output must equal EXPECTED, otherwise its error
# text must match ERROR (a regular expression).
execute_process(COMMAND ${TOOL} ${INPUT} WORKING_DIRECTORY ${DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "scene2xml ${INPUT}: status ${status}, expected ${STATUS}; output '${output}' errors '${errors}'")
endif()
if(STATUS EQUAL 0)
  file(READ ${EXPECTED} expected)
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "scene2xml ${INPUT} printed\n${output}\ninstead of\n${expected}")
  endif()
elseif(NOT errors MATCHES "${ERROR}")
  message(FATAL_ERROR "scene2xml ${INPUT}: error text '${errors}' does not match '${ERROR}'")
endif()
