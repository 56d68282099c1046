# The game as a process (tests/sources/Game/game_process_check.sh): one CTest
# check per case, each in its own scratch folder.
foreach(_case fullscreen_round second_start after_crash bad_game_file missing_sizes damaged_packages
              silent_losses launches)
  add_test(NAME tibbolumo.process.${_case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/sources/Game/game_process_check.sh ${_case}
                   $<TARGET_FILE:tibbolumo> ${CMAKE_CURRENT_BINARY_DIR}/game_process/${_case}
                   $<TARGET_FILE:tibbolumo_tests>)
  # The checks count only windows of their own case's processes, so they run
  # beside other tests that open "TibboLumo" windows.
  set_tests_properties(tibbolumo.process.${_case} PROPERTIES TIMEOUT 240)
endforeach()
