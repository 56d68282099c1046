# Runs levelstep --play LEVEL for a few frames (VEXO_QUIT_AFTER_FRAMES) in
# its own user folders under WORK and checks that it ends by itself with
# status 0 and no error text.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/run ${WORK}/data)
file(CHMOD ${WORK}/run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${WORK}/run XDG_DATA_HOME=${WORK}/data
                        SDL_AUDIODRIVER=dummy VEXO_NO_DIALOGS=1 VEXO_QUIT_AFTER_FRAMES=30 ${TOOL} --play ${LEVEL}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
if(NOT status STREQUAL "0" OR NOT err STREQUAL "")
  message(FATAL_ERROR "levelstep --play: status ${status}\nstdout:\n${out}\nstderr:\n${err}")
endif()
