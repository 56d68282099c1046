# A player's session through the whole game: gameprobe (TOOL) from the
# splash over the profile PROFILE (copied to where the probe's game keeps
# it, in a fresh folder WORK with its own user folders), the steps ARGS (a
# list). The run must end with status 0 and print nothing on stderr; no text
# on screen may be a missing phrase ("--- Not Found ---"); its output must
# match EXPECT (a regular expression); each picture NAME.ppm of SHOTS (the
# names, written into WORK) must match the golden of that name in the
# archive GOLDENS as the probe checks compare them (PPMDIFF: at most 4000
# pixels differing by more than 8; with VEXO_UPDATE_GOLDEN=1 a shot that
# differs replaces its golden and the archive is written anew, see
# tests/support/golden.cmake). Then
# profiledump (DUMP) reads the saved profile against LEVELS levels and its
# output must match DUMPED.
include(${CMAKE_CURRENT_LIST_DIR}/../../tests/support/check_run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../tests/support/golden.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/probe_run.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data/TibboLumo/tibbolumo)
set(profile ${WORK}/data/TibboLumo/tibbolumo/profile.dat)
file(COPY_FILE ${PROFILE} ${profile})
gameprobe_run(${WORK} ARGS ${ARGS})
set(output "${probe_output}")
file(WRITE ${WORK}/output.txt "${output}")
vexo_check_run("gameprobe ${ARGS}" "${probe_status}" "${output}" "${probe_errors}")
if(output MATCHES "--- Not Found ---")
  message(FATAL_ERROR "a text shows a missing phrase:\n${output}")
endif()
if(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "gameprobe printed\n${output}\nwhich does not match\n${EXPECT}")
endif()
file(ARCHIVE_EXTRACT INPUT ${GOLDENS} DESTINATION ${WORK}/golden)
set(refreshed OFF)
foreach(name ${SHOTS})
  if(NOT EXISTS ${WORK}/golden/${name}.ppm AND VEXO_UPDATE_GOLDEN)
    set(different 1)
  else()
    execute_process(COMMAND ${PPMDIFF} ${WORK}/${name}.ppm ${WORK}/golden/${name}.ppm 4000
                    RESULT_VARIABLE different ERROR_VARIABLE why)
  endif()
  # 1: the pictures differ, 2: one does not read; anything else (a death)
  # is no answer, and never refreshes a golden.
  if(NOT different MATCHES "^[012]$")
    message(FATAL_ERROR "${PPMDIFF} ended with ${different}: ${why}")
  elseif(different AND VEXO_UPDATE_GOLDEN)
    file(COPY_FILE ${WORK}/${name}.ppm ${WORK}/golden/${name}.ppm)
    set(refreshed ON)
  elseif(different)
    message(FATAL_ERROR "${WORK}/${name}.ppm differs from its golden in ${GOLDENS}: ${why}")
  endif()
endforeach()
if(refreshed)
  vexo_repack_goldens(${WORK}/golden ${GOLDENS})
endif()
execute_process(COMMAND ${DUMP} --levels ${LEVELS} ${profile} RESULT_VARIABLE status OUTPUT_VARIABLE dumped
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT dumped MATCHES "${DUMPED}")
  message(FATAL_ERROR "the saved profile reads (status ${status})\n${dumped}${errors}\nwhich does not match\n${DUMPED}")
endif()
