# gameprobe.next_game: a game that "next" starts in the same process plays as
# a new process with its seed does. gameprobe (TOOL) plays level 2 (its
# tutorial, and the one-time hint of the first lightning power-up, which the
# profile remembers) with the person player, seeds 1 and 2 in one process,
# then seed 2 alone. The second game's lines, their frames counted from the
# level's start (gameprobe_relative_lines), must be those of the lone run.
cmake_policy(SET CMP0007 NEW)
include(${CMAKE_CURRENT_LIST_DIR}/probe_run.cmake)
file(REMOVE_RECURSE ${WORK})
set(STATUS 0)
set(ERROR "")

set(game --level 2 wait:level play:person)
gameprobe_checked_run(${WORK}/both ARGS --seed 1 ${game} next wait:level play:person)
set(both "${probe_output}")
if(NOT both MATCHES "^0 seed 1\n(.*\n)0 seed 2\n(.*)$")
  message(FATAL_ERROR "gameprobe --seed 1 ${game} next ... printed no two games:\n${both}")
endif()
set(first "${CMAKE_MATCH_1}")
gameprobe_relative_lines("${CMAKE_MATCH_2}" second)
gameprobe_checked_run(${WORK}/alone ARGS --seed 2 ${game})
gameprobe_relative_lines("${probe_output}" alone)
if(NOT first MATCHES "finished (won|lost)" OR NOT second MATCHES "finished (won|lost)")
  message(FATAL_ERROR "a game ended without its finished line:\n${both}")
endif()
if(NOT second STREQUAL alone)
  message(FATAL_ERROR "the game after next printed\n${second}\nwhere a run of its own printed\n${alone}")
endif()
message("level 2 person, seed 2 after seed 1 in one process, as alone:\n${second}")
