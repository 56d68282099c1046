# gameprobe.no_steps: gameprobe (TOOL) without a step prints its usage and
# ends with status 2, without starting a game: nothing reaches its standard
# output and no profile (nor anything else) is written into its user data
# folder.
include(${CMAKE_CURRENT_LIST_DIR}/probe_run.cmake)
file(REMOVE_RECURSE ${WORK})
foreach(args "" "--level;2" "--seed;3;--size;1280x1024")
  gameprobe_run(${WORK} ARGS ${args})
  if(NOT probe_status EQUAL 2 OR NOT probe_errors MATCHES "^usage: gameprobe " OR NOT probe_output STREQUAL "")
    message(FATAL_ERROR "gameprobe ${args} ended with ${probe_status}, printed\n${probe_output}\nand\n${probe_errors}\n"
                        "where its usage and status 2 were expected")
  endif()
  file(GLOB_RECURSE written LIST_DIRECTORIES false ${WORK}/data/*)
  if(written)
    message(FATAL_ERROR "gameprobe ${args} wrote into its user data folder: ${written}")
  endif()
endforeach()
