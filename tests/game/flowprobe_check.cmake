# Runs flowprobe with ARGS (a list) inside DIR and checks its exit status
# against STATUS; its standard output must equal the file EXPECTED when one
# is given, its error text must match ERROR (a regular expression; empty: no
# error text at all), and each picture of SHOTS (a list of "written=golden"
# pairs) must equal its golden picture byte for byte.
execute_process(COMMAND ${TOOL} ${ARGS} WORKING_DIRECTORY ${DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
# The sound library's complaints about a machine without sound are not ours.
string(REGEX REPLACE "ALSA lib [^\n]*\n" "" errors "${errors}")
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "flowprobe ${ARGS}: status ${status}, expected ${STATUS}; output '${output}' errors '${errors}'")
endif()
if(EXPECTED)
  file(READ ${EXPECTED} expected)
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "flowprobe ${ARGS} printed\n${output}\ninstead of\n${expected}")
  endif()
endif()
if(ERROR STREQUAL "")
  if(NOT errors STREQUAL "")
    message(FATAL_ERROR "flowprobe ${ARGS}: unexpected error text '${errors}'")
  endif()
elseif(NOT errors MATCHES "${ERROR}")
  message(FATAL_ERROR "flowprobe ${ARGS}: error text '${errors}' does not match '${ERROR}'")
endif()
foreach(pair ${SHOTS})
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 written)
  list(GET pair 1 golden)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${written} ${golden} RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "flowprobe ${ARGS}: ${written} differs from ${golden}")
  endif()
endforeach()
