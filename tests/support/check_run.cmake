# What the tools' check scripts share: after a run of a tool (described by
# WHAT in messages), its exit status must be STATUS, its standard output the
# content of the file EXPECTED (when given), and its error text must match
# ERROR (a regular expression; empty: no error text at all).
function(vexo_check_run what status output errors)
  if(NOT status EQUAL STATUS)
    message(FATAL_ERROR "${what}: status ${status}, expected ${STATUS}; output '${output}' errors '${errors}'")
  endif()
  if(EXPECTED)
    file(READ ${EXPECTED} expected)
    if(NOT output STREQUAL expected)
      message(FATAL_ERROR "${what} printed\n${output}\ninstead of\n${expected}")
    endif()
  endif()
  if(ERROR STREQUAL "")
    if(NOT errors STREQUAL "")
      message(FATAL_ERROR "${what}: unexpected error text '${errors}'")
    endif()
  elseif(NOT errors MATCHES "${ERROR}")
    message(FATAL_ERROR "${what}: error text '${errors}' does not match '${ERROR}'")
  endif()
endfunction()
