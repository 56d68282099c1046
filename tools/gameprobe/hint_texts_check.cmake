# Plays with gameprobe ARGS (a list) in a fresh folder WORK with its own user
# folders, and checks what the player could read: every regular expression of
# PRESENT (a list) matches the output and none of ABSENT does. The run's
# output stays in WORK/output.txt.
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/probe_run.cmake)
gameprobe_run(${WORK} ARGS ${ARGS} OUTPUT_FILE ${WORK}/output.txt)
if(NOT probe_status EQUAL 0 OR NOT probe_errors STREQUAL "")
  message(FATAL_ERROR "gameprobe ${ARGS} ended with ${probe_status}:\n${probe_errors}")
endif()
file(READ ${WORK}/output.txt output)
foreach(expression IN LISTS PRESENT)
  if(NOT output MATCHES "${expression}")
    message(FATAL_ERROR "gameprobe ${ARGS} printed nothing that matches '${expression}':\n${output}")
  endif()
endforeach()
foreach(expression IN LISTS ABSENT)
  if(output MATCHES "${expression}")
    message(FATAL_ERROR "gameprobe ${ARGS} printed '${CMAKE_MATCH_0}', which it must not:\n${output}")
  endif()
endforeach()
