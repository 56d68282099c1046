# A player's session through the whole game: gameprobe (TOOL) from the
# splash over the profile PROFILE (copied to where the probe's game keeps
# it, in a fresh folder WORK with its own user folders), the steps ARGS (a
# list). The run must end with status 0 and print nothing on stderr; no text
# on screen may be a missing phrase ("--- Not Found ---"); its output must
# match EXPECT (a regular expression); each picture of SHOTS ("written=golden"
# pairs, written relative to WORK) must equal its golden byte for byte. Then
# profiledump (DUMP) reads the saved profile against LEVELS levels and its
# output must match DUMPED.
include(${CMAKE_CURRENT_LIST_DIR}/../../support/check_run.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data/tibbolumo/tibbolumo ${WORK}/run)
file(CHMOD ${WORK}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(profile ${WORK}/data/tibbolumo/tibbolumo/profile.dat)
file(COPY_FILE ${PROFILE} ${profile})
set(ENV{XDG_DATA_HOME} ${WORK}/data)
set(ENV{XDG_RUNTIME_DIR} ${WORK}/run)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{VEXO_NO_DIALOGS} 1)
set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
execute_process(COMMAND ${TOOL} ${ARGS} WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(WRITE ${WORK}/output.txt "${output}")
# The sound library's complaints about a machine without sound are not ours.
string(REGEX REPLACE "ALSA lib [^\n]*\n" "" errors "${errors}")
vexo_check_run("gameprobe ${ARGS}" "${status}" "${output}" "${errors}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gameprobe ended with status ${status}:\n${output}")
endif()
if(output MATCHES "--- Not Found ---")
  message(FATAL_ERROR "a text shows a missing phrase:\n${output}")
endif()
if(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "gameprobe printed\n${output}\nwhich does not match\n${EXPECT}")
endif()
foreach(pair ${SHOTS})
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 written)
  list(GET pair 1 golden)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${written} ${golden} RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${WORK}/${written} differs from ${golden}")
  endif()
endforeach()
execute_process(COMMAND ${DUMP} --levels ${LEVELS} ${profile} RESULT_VARIABLE status OUTPUT_VARIABLE dumped
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT dumped MATCHES "${DUMPED}")
  message(FATAL_ERROR "the saved profile reads (status ${status})\n${dumped}${errors}\nwhich does not match\n${DUMPED}")
endif()
