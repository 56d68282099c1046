# Plays a level with gameprobe ARGS (a list) in a fresh folder WORK with its
# own user folders, and checks the "state" lines it printed with CHECK
# (gameprobe_fieldcheck) against the client size WIDTH x HEIGHT: the level
# stays where the player can see and tap it. The run's output stays in
# WORK/state.txt.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data ${WORK}/run)
file(CHMOD ${WORK}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{XDG_DATA_HOME} ${WORK}/data)
set(ENV{XDG_RUNTIME_DIR} ${WORK}/run)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{VEXO_NO_DIALOGS} 1)
set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
execute_process(COMMAND ${TOOL} ${ARGS} WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE status OUTPUT_FILE ${WORK}/state.txt ERROR_VARIABLE errors)
string(REGEX REPLACE "ALSA lib [^\n]*\n" "" errors "${errors}")
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "gameprobe ${ARGS} ended with ${status}:\n${errors}")
endif()
execute_process(COMMAND ${CHECK} ${WORK}/state.txt ${WIDTH} ${HEIGHT} RESULT_VARIABLE faulty OUTPUT_VARIABLE report)
if(faulty)
  message(FATAL_ERROR "gameprobe ${ARGS} (output in ${WORK}/state.txt):\n${report}")
endif()
message(STATUS "${report}")
