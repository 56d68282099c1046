# The program's application on the data package the build made.
vexo_add_test_folder(tibbolumo_tests ${CMAKE_CURRENT_LIST_DIR} tibbolumo_game_internal)
target_compile_definitions(tibbolumo_tests PRIVATE VEXO_DATA_PACKAGE="${VEXO_DATA_PACKAGE}")
add_dependencies(tibbolumo_tests content_package)
# The network tests run a TLS server of their own.
target_link_libraries(tibbolumo_tests PRIVATE OpenSSL::SSL)
# The program's music reaches SDL's disk audio driver.
add_test(NAME tibbolumo.music_to_disk
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:tibbolumo> -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/music_to_disk.raw
                 -DHOME_DIR=${CMAKE_CURRENT_BINARY_DIR}/music_to_disk_home
                 -P ${CMAKE_CURRENT_LIST_DIR}/Game/music_to_disk_check.cmake)
set_tests_properties(tibbolumo.music_to_disk PROPERTIES TIMEOUT 180)
# The game installed into a prefix of its own starts from any folder.
add_test(NAME tibbolumo.install
         COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/install_check
                 -P ${CMAKE_CURRENT_LIST_DIR}/Game/install_check.cmake)
set_tests_properties(tibbolumo.install PROPERTIES TIMEOUT 180)
# The game as a process (tests/sources/Game/game_process_check.sh): one CTest
# check per case, each in its own scratch folder.
foreach(_case fullscreen_round second_start after_crash bad_game_file missing_sizes damaged_packages
              named_faults silent_losses launches no_display offscreen_ends signals no_home)
  add_test(NAME tibbolumo.process.${_case}
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/Game/game_process_check.sh ${_case}
                   $<TARGET_FILE:tibbolumo> ${CMAKE_CURRENT_BINARY_DIR}/game_process/${_case}
                   $<TARGET_FILE:tibbolumo_tests>)
  # The checks count only windows of their own case's processes, so they run
  # beside other tests that open "TibboLumo" windows.
  set_tests_properties(tibbolumo.process.${_case} PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77)
endforeach()
