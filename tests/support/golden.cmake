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

# vexo_compare_oracle(WRITTEN GOLDEN WHAT): WRITTEN must equal GOLDEN byte for
# byte, a golden made by another program (never refreshed from the run).
function(vexo_compare_oracle written golden what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${written} ${golden} RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${what}${written} differs from ${golden} (made by another program, never refreshed)")
  endif()
endfunction()

# vexo_compare_wave_samples(WRITTEN GOLDEN WHAT): both WAVE files with the
# 44-byte header; WRITTEN has GOLDEN's format (bytes 20..35), starts with
# GOLDEN's samples and holds only silence after them.
function(vexo_compare_wave_samples written golden what)
  file(READ ${written} out HEX)
  file(READ ${golden} expected HEX)
  string(SUBSTRING "${out}" 40 32 out_format)
  string(SUBSTRING "${expected}" 40 32 expected_format)
  if(NOT out_format STREQUAL expected_format)
    message(FATAL_ERROR "${what}${written}: format ${out_format}, expected ${expected_format} as in ${golden}")
  endif()
  string(SUBSTRING "${out}" 88 -1 out_data)
  string(SUBSTRING "${expected}" 88 -1 expected_data)
  string(LENGTH "${expected_data}" length)
  string(SUBSTRING "${out_data}" 0 ${length} head)
  if(NOT head STREQUAL expected_data)
    message(FATAL_ERROR "${what}${written} does not start with the samples of ${golden}")
  endif()
  string(SUBSTRING "${out_data}" ${length} -1 tail)
  if(NOT tail MATCHES "^0*$")
    message(FATAL_ERROR "${what}${written} has sound after the samples of ${golden}")
  endif()
endfunction()

# vexo_compare_wave_layout(WRITTEN LAYOUT WHAT): the WAVE file's channel
# count and rate bytes (hex, as stored at bytes 22..27) are LAYOUT, and
# samples follow its header (at least 500 bytes in all).
function(vexo_compare_wave_layout written layout what)
  file(READ ${written} out HEX)
  string(SUBSTRING "${out}" 44 12 out_layout)
  string(LENGTH "${out}" out_length)
  if(NOT out_layout STREQUAL "${layout}" OR out_length LESS 1000)
    message(FATAL_ERROR "${what}${written}: channels and rate ${out_layout}, expected ${layout}, ${out_length} hex digits")
  endif()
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
