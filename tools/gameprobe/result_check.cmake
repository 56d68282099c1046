# gameprobe.result: the "finished" line reports the level's result as the
# player is shown it. gameprobe (TOOL) plays level 5 to its win with the
# greedy player, lets the finish window count its score up, and lists the
# texts: the line's score must be the one the window's "Score" ends on (the
# end sequence's clearing scores after the win, before the window opens), and
# its time the one the window's "Time" shows.
include(${CMAKE_CURRENT_LIST_DIR}/probe_run.cmake)
file(REMOVE_RECURSE ${WORK})
set(STATUS 0)
set(ERROR "")
# The window's count-up runs in game time: 600 frames are far more than it takes.
set(args --level 5 wait:level play:greedy settle frames:600 texts)
gameprobe_checked_run(${WORK} ARGS ${args})
set(output "${probe_output}")
if(NOT output MATCHES "[0-9]+ finished won ([0-9]+) [1-3] ([0-9.]+)\n[0-9]+ window FinishWindow open\n")
  message(FATAL_ERROR "gameprobe ${args}: no win, or the finished line is not the window's:\n${output}")
endif()
set(finished ${CMAKE_MATCH_1})
set(finished_time ${CMAKE_MATCH_2})
# Fails unless the finish window's text NODE (a value matching PATTERN) is
# EXPECTED, what the finished line gave.
function(expect_window_text node pattern expected)
  if(NOT output MATCHES "[0-9]+ text ${node} (${pattern})\n")
    message(FATAL_ERROR "gameprobe ${args}: the finish window shows no ${node}:\n${output}")
  endif()
  # The window writes a score with "," between groups of three digits.
  string(REPLACE "," "" shown "${CMAKE_MATCH_1}")
  if(NOT expected STREQUAL shown)
    message(FATAL_ERROR "gameprobe ${args}: the finished line gives ${node} ${expected}, the finish window shows ${CMAKE_MATCH_1}")
  endif()
endfunction()
expect_window_text(Score "[0-9,]+" ${finished})
expect_window_text(Time "[0-9.]+" ${finished_time})
message("level 5 greedy: finished with ${finished} points in ${finished_time} s, as the finish window shows")
