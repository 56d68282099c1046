# The game as a process (tests/sources/Game/game_process_check.sh): one CTest
# check per case, each in its own scratch folder.
foreach(_case fullscreen_round second_start after_crash bad_game_file missing_sizes launches)
  add_test(NAME tibbolumo.process.${_case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/sources/Game/game_process_check.sh ${_case}
                   $<TARGET_FILE:tibbolumo> ${CMAKE_CURRENT_BINARY_DIR}/game_process/${_case}
                   $<TARGET_FILE:tibbolumo_tests>)
  # Alone: the checks look at every "TibboLumo" window on the display, and
  # other tests open windows of that title too.
  set_tests_properties(tibbolumo.process.${_case} PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)
endforeach()
