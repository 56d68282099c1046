# Runs gameprobe with ARGS (a list) in a fresh folder WORK with its own user
# folders (XDG_DATA_HOME for the profile, XDG_RUNTIME_DIR) and checks its exit
# status against STATUS; its standard output must match EXPECT (a regular
# expression; empty: anything), its error text must match ERROR (empty: no
# error text at all), and each picture of SHOTS (a list of "written=golden" or "written=golden=limit"
# pairs, written relative to WORK) must match its golden picture: at most
# 4000 of its pixels (0.5 %), or limit, may differ by more than 8 in a channel
# (PPMDIFF), for the monster icon's idle animation may stand a frame apart. GOLDENS, when given, is a gzipped tar of the golden pictures (they
# are large and flat): it is unpacked into WORK/golden, where the golden
# names of SHOTS then point. With VEXO_UPDATE_GOLDEN=1 a shot that differs
# replaces its golden (in GOLDENS too, written anew; see
# tests/support/golden.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/../../tests/support/golden.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/probe_run.cmake)
file(REMOVE_RECURSE ${WORK})
gameprobe_checked_run(${WORK} ARGS ${ARGS})
set(output "${probe_output}")
if(EXPECT AND NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "gameprobe ${ARGS} printed\n${output}\nwhich does not match\n${EXPECT}")
endif()
if(GOLDENS)
  file(ARCHIVE_EXTRACT INPUT ${GOLDENS} DESTINATION ${WORK}/golden)
endif()
foreach(pair ${SHOTS})
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 written)
  list(GET pair 1 golden)
  # A third field, when given, is the count of differing pixels the shot may
  # have (4000 otherwise).
  set(limit 4000)
  list(LENGTH pair fields)
  if(fields GREATER 2)
    list(GET pair 2 limit)
  endif()
  execute_process(COMMAND ${PPMDIFF} ${WORK}/${written} ${WORK}/golden/${golden} ${limit}
                  RESULT_VARIABLE different ERROR_VARIABLE why)
  # 1: the pictures differ, 2: one does not read; anything else (a death)
  # is no answer, and never refreshes a golden.
  if(NOT different MATCHES "^[012]$")
    message(FATAL_ERROR "gameprobe ${ARGS}: ${PPMDIFF} ended with ${different}: ${why}")
  elseif(different AND VEXO_UPDATE_GOLDEN)
    file(COPY_FILE ${WORK}/${written} ${WORK}/golden/${golden})
    set(refreshed ON)
  elseif(different)
    message(FATAL_ERROR "gameprobe ${ARGS}: ${WORK}/${written} differs from the golden ${golden}: ${why}")
  endif()
endforeach()
if(refreshed AND GOLDENS)
  vexo_repack_goldens(${WORK}/golden ${GOLDENS})
elseif(refreshed)
  message(FATAL_ERROR "gameprobe ${ARGS}: golden pictures outside an archive are not refreshed")
endif()
