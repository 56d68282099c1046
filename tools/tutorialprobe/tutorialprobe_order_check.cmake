# Runs tutorialprobe twice over the tutorial NAME of the folder ROOT, once
# with the steps FAST (a list: a player who taps at once) and once with SLOW
# (one who waits long between actions), and checks that both show the same
# hints in the same order, ORDER (the shown hints' indices, each counted once
# where it first shows, separated by spaces): the tutorial's order does not
# hang on the player's pace. The runs get folders of their own (HOME_DIR).
file(MAKE_DIRECTORY ${HOME_DIR}/runtime ${HOME_DIR}/data)
file(CHMOD ${HOME_DIR}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{XDG_RUNTIME_DIR} ${HOME_DIR}/runtime)
set(ENV{XDG_DATA_HOME} ${HOME_DIR}/data)
set(ENV{VEXO_NO_DIALOGS} 1)
foreach(_pace FAST SLOW)
  execute_process(COMMAND ${TOOL} ${ROOT} ${NAME} ${${_pace}} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "tutorialprobe ${NAME} ${${_pace}}: status ${status}, errors '${errors}'")
  endif()
  # The third field of every line is the shown hint ("-": none).
  string(REPLACE "\n" ";" lines "${output}")
  set(order "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^[^ ]+ [^ ]+ ([^ ]+)" matched "${line}")
    set(shown "${CMAKE_MATCH_1}")
    if(matched AND NOT shown STREQUAL "-")
      list(FIND order "${shown}" seen)
      if(seen EQUAL -1)
        list(APPEND order "${shown}")
      endif()
    endif()
  endforeach()
  string(REPLACE ";" " " order "${order}")
  if(NOT order STREQUAL ORDER)
    message(FATAL_ERROR "tutorialprobe ${NAME} at the ${_pace} pace showed the hints ${order} instead of ${ORDER}:\n"
                        "${output}")
  endif()
endforeach()
