# gameprobe.play_undrawn: the probe draws only the frames a shot reads and
# walks the others as for drawing, with nothing drawn; what it prints comes
# from the scene, so it must print what a run that draws every frame
# (--drawn) prints. gameprobe (TOOL) plays level 5 with the greedy player,
# seed 1, both ways. The lines must be the same, their frames counted from
# the level's start (gameprobe_relative_lines).
include(${CMAKE_CURRENT_LIST_DIR}/probe_run.cmake)
file(REMOVE_RECURSE ${WORK})
set(STATUS 0)
set(ERROR "")

set(args --seed 1 --level 5 wait:level play:greedy)
gameprobe_checked_run(${WORK}/drawn ARGS --drawn ${args})
gameprobe_relative_lines("${probe_output}" drawn)
gameprobe_checked_run(${WORK}/walked ARGS ${args})
gameprobe_relative_lines("${probe_output}" walked)
if(NOT drawn MATCHES "finished won")
  message(FATAL_ERROR "gameprobe --drawn ${args} did not win level 5:\n${drawn}")
endif()
if(NOT walked STREQUAL drawn)
  message(FATAL_ERROR "gameprobe ${args} printed\n${walked}\nwhere a drawn run printed\n${drawn}")
endif()
message("level 5 greedy, seed 1: the same lines drawn and undrawn:\n${walked}")
