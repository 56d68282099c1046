# Registers the suites of a GoogleTest program with CTest, one test per suite
# (<program>.<Suite>), each run by tests/support/gtest_suite.sh after the
# program's run of every case (whole.<program>), whose results it takes when
# that run is part of its own. CTest reads
# this when it starts (the program's <program>_suites_include.cmake, a
# TEST_INCLUDE_FILES of its folder): the program lists its cases once after
# each build (--gtest_list_tests), and the list is kept in
# <program>_suites.cmake until the program changes again. So a new *_test.cpp
# and a new suite need no line of CMake.
#
# Each suite's COST comes from tests/costs.txt when it is named there (the
# long ones start first in a fresh build folder; later runs have CTest's own
# timings), and so does its use of a processor (a slot of the resource
# "processors", unless the file says it waits); its TIMEOUT grows with its
# cases.

# vexo_gtest_suites_list(PROGRAM WORKING_DIRECTORY OUTPUT RUNNER COSTS)
function(vexo_gtest_suites_list program working_directory output runner costs)
  get_filename_component(_name "${program}" NAME)
  # Every case, whatever filter GoogleTest's variables (GTEST_FILTER) name.
  execute_process(COMMAND "${program}" --gtest_list_tests --gtest_filter=*
                  WORKING_DIRECTORY "${working_directory}"
                  TIMEOUT 60
                  RESULT_VARIABLE _result
                  OUTPUT_VARIABLE _listing
                  ERROR_VARIABLE _errors)
  set(_text "")
  if(NOT _result EQUAL 0)
    # The program cannot list its cases: a test that says so, in place of its
    # suites, so that the run fails with the cause named.
    string(REPLACE "\n" " " _errors "${_errors}")
    set(_test "${_name}.list_of_cases")
    string(APPEND _text
      "add_test([==[${_test}]==] sh -c [==[echo \"${_name} --gtest_list_tests failed (${_result}): ${_errors}\" >&2; exit 1]==])\n")
  else()
    set(_costs "")
    if(EXISTS "${costs}")
      file(STRINGS "${costs}" _costs REGEX "^[^#]")
    endif()
    # Suites in the order of the listing, with their count of cases; a case
    # named DISABLED_ (or in a DISABLED_ suite) does not run, as with
    # GoogleTest's own filter.
    string(REPLACE ";" "\\;" _listing "${_listing}")
    string(REPLACE "\n" ";" _lines "${_listing}")
    set(_suites "")
    set(_suite "")
    foreach(_line IN LISTS _lines)
      if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        set(_suite "${CMAKE_MATCH_1}")
        set(_count_${_suite} 0)
      elseif(_line MATCHES "^  ([^ ]+)" AND NOT _suite STREQUAL "")
        set(_case "${CMAKE_MATCH_1}")
        if(NOT _case MATCHES "^DISABLED_" AND NOT _suite MATCHES "(^|/)DISABLED_")
          if(_count_${_suite} EQUAL 0)
            list(APPEND _suites "${_suite}")
          endif()
          math(EXPR _count_${_suite} "${_count_${_suite}} + 1")
        endif()
      endif()
    endforeach()
    foreach(_suite IN LISTS _suites)
      set(_test "${_name}.${_suite}")
      # A case had 300 s of its own; a suite gets 60 s more for each further
      # case, up to the 900 s of the whole program's run.
      math(EXPR _budget "300 + 60 * (${_count_${_suite}} - 1)")
      if(_budget GREATER 900)
        set(_budget 900)
      endif()
      math(EXPR _timeout "${_budget} + 30")
      # A suite keeps a processor busy (a slot of "processors") unless
      # tests/costs.txt says it waits.
      set(_cost " RESOURCE_GROUPS processors:1")
      foreach(_entry IN LISTS _costs)
        if(_entry MATCHES "^([0-9.]+) +(waits +)?([^ ]+)$")
          if(CMAKE_MATCH_3 STREQUAL _test)
            set(_cost " COST ${CMAKE_MATCH_1}")
            if(NOT CMAKE_MATCH_2)
              string(APPEND _cost " RESOURCE_GROUPS processors:1")
            endif()
          endif()
        endif()
      endforeach()
      string(APPEND _text
        "add_test([==[${_test}]==] bash [==[${runner}]==] [==[${program}]==] [==[${_suite}]==] ${_budget}"
        " [==[${working_directory}/${_name}.whole]==])\n"
        "set_tests_properties([==[${_test}]==] PROPERTIES WORKING_DIRECTORY [==[${working_directory}]==]"
        " TIMEOUT ${_timeout} SKIP_RETURN_CODE 77 DEPENDS [==[whole.${_name}]==]${_cost})\n")
    endforeach()
  endif()
  # Written aside and moved into place: two runs of CTest at once in one
  # build folder read either list whole.
  string(RANDOM LENGTH 8 _token)
  file(WRITE "${output}.${_token}" "${_text}")
  file(RENAME "${output}.${_token}" "${output}")
endfunction()
