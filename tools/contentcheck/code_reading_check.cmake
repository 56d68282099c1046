# The content check's reading of the game's code, over a tree of its own:
#
#   cmake -DTOOL=contentcheck -DTREE=DIR -DEXPECTED=FILE -P code_reading_check.cmake
#
# runs `contentcheck --tree DIR strings pictures references` over the
# build's package; its output must be FILE's lines, in order (every call the
# tree's code makes names something the package lacks, and one the check
# must not read names nothing), and its status 1.
cmake_policy(VERSION 3.20)
foreach(_var TOOL TREE EXPECTED)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "code_reading_check.cmake: ${_var} not given")
  endif()
endforeach()
execute_process(COMMAND ${TOOL} --tree ${TREE} strings pictures references
                RESULT_VARIABLE _status OUTPUT_VARIABLE _output ERROR_VARIABLE _errors)
message("${_output}${_errors}")
file(READ ${EXPECTED} _expected)
if(NOT _output STREQUAL _expected)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/code_reading.out "${_output}")
  message(FATAL_ERROR "contentcheck read the code of ${TREE} otherwise than ${EXPECTED} says "
                      "(its output: ${CMAKE_CURRENT_BINARY_DIR}/code_reading.out)")
endif()
if(NOT _status EQUAL 1)
  message(FATAL_ERROR "contentcheck over the code of ${TREE} ended with status ${_status}, not 1")
endif()
