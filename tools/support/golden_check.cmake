# The probes' common check: runs TOOL with ARGS (a list), inside DIR when
# given, and checks what the run gave against what it should:
#   STATUS   the exit status (0 when not given);
#   ERROR    a regular expression the error text must match (empty or not
#            given: no error text at all; the sound library's complaints
#            about a machine without sound are left out first);
#   EXPECTED a file whose content the standard output must equal;
#   STDOUT   a text the standard output must equal (checked when defined);
#   GOLDENS  a list of "written=golden" pairs: each file the run wrote and
#            what it must hold, compared as COMPARE says:
#              bytes         (the default) the golden file byte for byte;
#              wave_samples  a WAVE file of the golden's format that starts
#                            with the golden's samples and holds only
#                            silence after them;
#              wave_layout   a WAVE file whose channel count and rate bytes
#                            (hex, as stored) are the golden text, with
#                            samples after its header;
#            every written file is removed before the run, so that only
#            this run's output passes;
#   TWICE    the run is repeated and must write the same bytes again.
# With VEXO_UPDATE_GOLDEN=1 a "bytes" golden that differs is replaced by
# what the run wrote (see tests/support/golden.cmake), unless ORACLE is set:
# those goldens are made by other programs (ImageMagick, sox) to judge the
# tool by, and a difference always fails.
include(${CMAKE_CURRENT_LIST_DIR}/../../tests/support/check_run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../tests/support/golden.cmake)
get_filename_component(_tool_name "${TOOL}" NAME)
string(REPLACE ";" " " _args "${ARGS}")
string(STRIP "${_tool_name} ${_args}" _what)
if(NOT DEFINED STATUS)
  set(STATUS 0)
endif()
set(_in_dir "")
if(DIR)
  set(_in_dir WORKING_DIRECTORY ${DIR})
endif()
if(NOT COMPARE)
  set(COMPARE bytes)
endif()

# The pairs of GOLDENS as two lists of the same length.
set(_written "")
set(_golden "")
foreach(_pair ${GOLDENS})
  string(FIND "${_pair}" "=" _at)
  if(_at LESS 1)
    message(FATAL_ERROR "${_what}: GOLDENS pair '${_pair}' is not written=golden")
  endif()
  string(SUBSTRING "${_pair}" 0 ${_at} _file)
  math(EXPR _at "${_at} + 1")
  string(SUBSTRING "${_pair}" ${_at} -1 _expected)
  list(APPEND _written "${_file}")
  list(APPEND _golden "${_expected}")
  file(REMOVE "${_file}")
endforeach()

function(_golden_check_run)
  execute_process(COMMAND ${TOOL} ${ARGS} ${_in_dir}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  string(REGEX REPLACE "ALSA lib [^\n]*\n" "" errors "${errors}")
  vexo_check_run("${_what}" "${status}" "${output}" "${errors}")
  if(DEFINED STDOUT AND NOT output STREQUAL "${STDOUT}")
    message(FATAL_ERROR "${_what} printed '${output}', expected '${STDOUT}'")
  endif()
endfunction()

_golden_check_run()
foreach(_file ${_written})
  if(NOT EXISTS "${_file}")
    message(FATAL_ERROR "${_what}: wrote no ${_file}")
  endif()
endforeach()
if(TWICE)
  set(_first "")
  foreach(_file ${_written})
    file(READ "${_file}" _bytes HEX)
    list(APPEND _first "${_bytes}")
  endforeach()
  _golden_check_run()
  foreach(_file ${_written})
    file(READ "${_file}" _bytes HEX)
    list(POP_FRONT _first _before)
    if(NOT _bytes STREQUAL _before)
      message(FATAL_ERROR "${_what}: a second run wrote other bytes into ${_file}")
    endif()
  endforeach()
endif()

foreach(_file _expected IN ZIP_LISTS _written _golden)
  if(COMPARE STREQUAL "bytes" AND ORACLE)
    vexo_compare_oracle("${_file}" "${_expected}" "${_what}: ")
  elseif(COMPARE STREQUAL "bytes")
    vexo_compare_golden("${_file}" "${_expected}" "${_what}: ")
  elseif(COMPARE STREQUAL "wave_samples")
    vexo_compare_wave_samples("${_file}" "${_expected}" "${_what}: ")
  elseif(COMPARE STREQUAL "wave_layout")
    vexo_compare_wave_layout("${_file}" "${_expected}" "${_what}: ")
  else()
    message(FATAL_ERROR "${_what}: no comparison '${COMPARE}'")
  endif()
endforeach()
