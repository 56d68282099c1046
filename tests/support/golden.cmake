# The command-line tools' checks and their golden files. With
# VEXO_UPDATE_GOLDEN=1 in the environment (ctest passes it on) a golden that
# differs from what the run wrote is replaced by it, and the check passes.
set(VEXO_UPDATE_GOLDEN OFF)
if("$ENV{VEXO_UPDATE_GOLDEN}" STREQUAL "1")
  set(VEXO_UPDATE_GOLDEN ON)
endif()

# vexo_compare_golden(WRITTEN GOLDEN WHAT): WRITTEN must equal GOLDEN byte for
# byte; WHAT begins the failure's message.
function(vexo_compare_golden written golden what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${written} ${golden} RESULT_VARIABLE different)
  if(NOT different)
    return()
  endif()
  if(VEXO_UPDATE_GOLDEN)
    file(COPY_FILE ${written} ${golden})
    message(STATUS "rewrote ${golden}")
    return()
  endif()
  message(FATAL_ERROR "${what}${written} differs from ${golden}")
endfunction()

# vexo_repack_goldens(FOLDER ARCHIVE): the gzipped tar ARCHIVE written anew
# from every file in FOLDER (the goldens unpacked from it, some replaced).
function(vexo_repack_goldens folder archive)
  file(GLOB files RELATIVE ${folder} ${folder}/*)
  list(SORT files)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${archive} ${files} WORKING_DIRECTORY ${folder}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot write ${archive}")
  endif()
  message(STATUS "rewrote ${archive}")
endfunction()
