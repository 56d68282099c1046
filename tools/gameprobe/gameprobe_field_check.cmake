# Plays a level with gameprobe ARGS (a list) in a fresh folder WORK with its
# own user folders, and checks the "state" lines it printed with CHECK
# against the client size WIDTH x HEIGHT, with the checker's further
# arguments CHECK_ARGS (a list, may be empty): gameprobe_fieldcheck (the
# level stays where the player can see and tap it) or gameprobe_hintcheck
# (the tutorial hints' arrows point at what they highlight). The run's output
# stays in WORK/state.txt.
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/probe_run.cmake)
gameprobe_run(${WORK} ARGS ${ARGS} OUTPUT_FILE ${WORK}/state.txt)
if(NOT probe_status EQUAL 0 OR NOT probe_errors STREQUAL "")
  message(FATAL_ERROR "gameprobe ${ARGS} ended with ${probe_status}:\n${probe_errors}")
endif()
execute_process(COMMAND ${CHECK} ${WORK}/state.txt ${WIDTH} ${HEIGHT} ${CHECK_ARGS}
                RESULT_VARIABLE faulty OUTPUT_VARIABLE report)
if(faulty)
  message(FATAL_ERROR "gameprobe ${ARGS} (output in ${WORK}/state.txt), ${CHECK} ended with ${faulty}:\n${report}")
endif()
message(STATUS "${report}")
