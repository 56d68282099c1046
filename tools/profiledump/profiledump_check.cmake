# Runs profiledump with ARGS (a list) and checks it. Before the run FILE is
# removed, or replaced by a copy of FROM when given; BLOCK names a plain file
# to make first (a folder the profile cannot be saved in). The exit status
# must be STATUS, standard output the content of EXPECTED (when given), the
# error text must match ERROR (a regular expression; empty: no error text),
# and afterwards FILE must be SIZE bytes long (when given) or absent
# (SIZE "absent").
include(${CMAKE_CURRENT_LIST_DIR}/../../tests/support/check_run.cmake)
file(REMOVE ${FILE})
if(FROM)
  configure_file(${FROM} ${FILE} COPYONLY)
endif()
if(BLOCK)
  file(WRITE ${BLOCK} "a plain file")
endif()
execute_process(COMMAND ${TOOL} ${ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
vexo_check_run("profiledump ${ARGS}" "${status}" "${output}" "${errors}")
if(SIZE STREQUAL "absent")
  if(EXISTS ${FILE})
    message(FATAL_ERROR "profiledump ${ARGS}: ${FILE} was written")
  endif()
elseif(SIZE)
  file(SIZE ${FILE} size)
  if(NOT size EQUAL SIZE)
    message(FATAL_ERROR "profiledump ${ARGS}: ${FILE} is ${size} bytes, expected ${SIZE}")
  endif()
endif()
