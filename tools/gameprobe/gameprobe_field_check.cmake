# Plays a level with gameprobe ARGS (a list) in a fresh folder WORK with its
# own user folders, and checks the "state" lines it printed with CHECK
# (gameprobe_fieldcheck) against the client size WIDTH x HEIGHT: the level
# stays where the player can see and tap it. The run's output stays in
# WORK/state.txt.
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/probe_run.cmake)
gameprobe_run(${WORK} ARGS ${ARGS} OUTPUT_FILE ${WORK}/state.txt)
if(NOT probe_status EQUAL 0 OR NOT probe_errors STREQUAL "")
  message(FATAL_ERROR "gameprobe ${ARGS} ended with ${probe_status}:\n${probe_errors}")
endif()
execute_process(COMMAND ${CHECK} ${WORK}/state.txt ${WIDTH} ${HEIGHT} RESULT_VARIABLE faulty OUTPUT_VARIABLE report)
if(faulty)
  message(FATAL_ERROR "gameprobe ${ARGS} (output in ${WORK}/state.txt):\n${report}")
endif()
message(STATUS "${report}")
