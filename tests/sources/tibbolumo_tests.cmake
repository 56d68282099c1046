# The program's application on the data package the build made.
vexo_add_test_folder(tibbolumo_tests ${CMAKE_CURRENT_LIST_DIR} tibbolumo_game_internal)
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
# A window closer for the process checks, beside the tests' program.
find_package(X11 REQUIRED)
add_executable(window_closer ${CMAKE_CURRENT_LIST_DIR}/Game/window_closer.cpp)
target_link_libraries(window_closer PRIVATE X11::X11)
set_target_properties(window_closer PROPERTIES RUNTIME_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:tibbolumo_tests>)
add_dependencies(tibbolumo_tests window_closer)
# The game as a process (tests/sources/Game/game_process_check.sh): one CTest
# check per case, each in its own scratch folder.
foreach(_case fullscreen_round second_start deep_runtime after_crash bad_game_file bad_flow missing_sizes
              damaged_packages named_faults silent_losses launches no_display offscreen_ends signals
              no_home racing_starts closed_streams unreadable_profile fifo_files display_lost
              settings_dialog window_choice error_box_goes named_failures short_memory failed_final_save
              hidden_idle lock_places lock_strangers lock_surroundings unpublished_window frozen_start
              file_size_limit mute_sound_server processor_limit long_program_path window_manager
              few_processes stuck_end closed_at_start error_box_8bit backslash_data broken_pipe full_pipe
              stopped_play odd_umask silent_x_server full_x_server loose_files picture_shape)
  add_test(NAME tibbolumo.process.${_case}
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/Game/game_process_check.sh ${_case}
                   $<TARGET_FILE:tibbolumo> ${CMAKE_CURRENT_BINARY_DIR}/game_process/${_case}
                   $<TARGET_FILE:tibbolumo_tests>)
  # The checks count only windows of their own case's processes, so they run
  # beside other tests that open "TibboLumo" windows.
  set_tests_properties(tibbolumo.process.${_case} PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77)
endforeach()
# The two cases that start X servers of their own run one at a time: two
# servers choosing their display numbers while one of them goes away can meet
# on one number, and the game then finds no server it can use there.
set_tests_properties(tibbolumo.process.display_lost tibbolumo.process.error_box_goes
                     tibbolumo.process.window_manager tibbolumo.process.closed_at_start
                     tibbolumo.process.error_box_8bit tibbolumo.process.full_x_server
                     tibbolumo.process.window_choice tibbolumo.process.picture_shape
                     PROPERTIES RESOURCE_LOCK own_x_server)
# The cases that act as a user the password database does not know run one at
# a time: they take the same user id, give that user's folder in /tmp to root
# or to the user, and a process limit counts every process of that user.
set_tests_properties(tibbolumo.process.lock_strangers tibbolumo.process.lock_surroundings
                     tibbolumo.process.few_processes tibbolumo.process.odd_umask
                     PROPERTIES RESOURCE_LOCK stranger_tmp_folder)
# Several whole runs of the game each: on a busy machine of two cores they
# take some minutes.
set_tests_properties(tibbolumo.process.short_memory tibbolumo.process.failed_final_save PROPERTIES TIMEOUT 480)
# The game's folders use one another in one direction, from the bottom up
# (docs/game.md, "The folders and their order"; peers joined by ","):
# layers.game_folders fails on an include that runs up or sideways.
set(_game_folders "Web;Game/Services;Game/Level;Game/Hud,Game/Tutorials;Game/Windows;Game/Screens;Game")
add_test(NAME layers.game_folders
         COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} "-DORDER=${_game_folders}"
                 -P ${CMAKE_CURRENT_LIST_DIR}/Game/game_folders_check.cmake)
# The same check over a tree with faults planted in it: an include that runs
# up (Level to Hud), a circle between peers (Hud and Tutorials include each
# other) and a folder with no place; each must be named.
set(_planted ${CMAKE_CURRENT_BINARY_DIR}/game_folders_planted)
file(REMOVE_RECURSE ${_planted})
file(WRITE ${_planted}/sources/Game/Level/Planted.cpp "#include \"sources/Game/Level/Level.h\"\n#include \"sources/Game/Hud/Planted.h\"\n")
file(WRITE ${_planted}/sources/Game/Level/Level.h "#pragma once\n")
file(WRITE ${_planted}/sources/Game/Hud/Planted.h "#pragma once\n#include \"sources/Game/Level/Level.h\"\n")
file(WRITE ${_planted}/sources/Game/Hud/Planted.cpp "#include \"sources/Game/Tutorials/Planted.h\"\n")
file(WRITE ${_planted}/sources/Game/Tutorials/Planted.h "#pragma once\n")
file(WRITE ${_planted}/sources/Game/Tutorials/Planted.cpp "#include \"sources/Game/Hud/Planted.h\"\n")
file(WRITE ${_planted}/sources/Game/Unplaced/Planted.cpp "#include \"sources/Game/Level/Level.h\"\n")
add_test(NAME layers.game_folders_planted_faults
         COMMAND ${CMAKE_COMMAND} -DROOT=${_planted} "-DORDER=${_game_folders}"
                 -P ${CMAKE_CURRENT_LIST_DIR}/Game/game_folders_check.cmake)
set_tests_properties(layers.game_folders_planted_faults PROPERTIES PASS_REGULAR_EXPRESSION
  "sources/Game/Hud/Planted.cpp includes sources/Game/Tutorials/Planted.h: Game/Hud may not use Game/Tutorials\nsources/Game/Level/Planted.cpp includes sources/Game/Hud/Planted.h: Game/Level may not use Game/Hud\nsources/Game/Tutorials/Planted.cpp includes sources/Game/Hud/Planted.h: Game/Tutorials may not use Game/Hud\nsources/Game/Unplaced/Planted.cpp: its folder has no place in the order.*4 faults break the folders' order")
