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
add_executable(window_closer ${CMAKE_CURRENT_LIST_DIR}/Game/process/window_closer.cpp)
target_link_libraries(window_closer PRIVATE X11::X11)
set_target_properties(window_closer PROPERTIES RUNTIME_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:tibbolumo_tests>)
add_dependencies(tibbolumo_tests window_closer)
# A library that stops a program as its libraries start, for the process checks.
add_library(stop_at_start SHARED ${CMAKE_CURRENT_LIST_DIR}/Game/process/stop_at_start.cpp)
set_target_properties(stop_at_start PROPERTIES LIBRARY_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:tibbolumo_tests>)
add_dependencies(tibbolumo_tests stop_at_start)
# A library that makes the programs it names die by SIGSEGV at their exit:
# the checks that start them must fail, naming the death.
add_library(die_at_exit SHARED ${CMAKE_CURRENT_LIST_DIR}/Game/process/die_at_exit.cpp)
target_link_libraries(die_at_exit PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(die_at_exit PROPERTIES LIBRARY_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:tibbolumo_tests>)
add_dependencies(tibbolumo_tests die_at_exit)
# The game as a process: one CTest check per case file of Game/process/cases/
# (tibbolumo.process.CASE, run by Game/process/process_check.sh), each in its
# own scratch folder. The checks count only windows of their own case's
# processes, so they run beside other tests that open "TibboLumo" windows.
# A case declares further properties in lines "# ctest: PROPERTY VALUE" of
# its own; among them:
# - RESOURCE_LOCK own_x_server: the cases that start X servers of their own
#   run one at a time: two servers choosing their display numbers while one
#   of them goes away can meet on one number, and the game then finds no
#   server it can use there;
# - RESOURCE_LOCK stranger_tmp_folder: the cases that act as a user the
#   password database does not know run one at a time: they take the same
#   user id, give that user's folder in /tmp to root or to the user, and a
#   process limit counts every process of that user;
# - TIMEOUT 480: several whole runs of the game, which take some minutes on
#   a busy machine of two cores.
file(GLOB _process_cases CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/Game/process/cases/*.sh)
foreach(_case_file ${_process_cases})
  get_filename_component(_case ${_case_file} NAME_WE)
  add_test(NAME tibbolumo.process.${_case}
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/Game/process/process_check.sh ${_case}
                   $<TARGET_FILE:tibbolumo> ${CMAKE_CURRENT_BINARY_DIR}/game_process/${_case}
                   $<TARGET_FILE:tibbolumo_tests>)
  set(_properties TIMEOUT 240 SKIP_RETURN_CODE 77)
  file(STRINGS ${_case_file} _declared REGEX "^# ctest: ")
  foreach(_line ${_declared})
    string(REGEX REPLACE "^# ctest: " "" _line "${_line}")
    separate_arguments(_line UNIX_COMMAND "${_line}")
    list(APPEND _properties ${_line})
  endforeach()
  set_tests_properties(tibbolumo.process.${_case} PROPERTIES ${_properties})
  # A changed declaration counts at the next build.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_case_file})
endforeach()
# The runner of the process checks over planted cases (written into the build
# folder, run by process_check.sh as a path): each must end as its row says.
#   step_77             a step (a program) that ends with 77: no skip, a
#                       failure naming the step
#   own_skip            the case's own "exit 77": a skip
#   left_running        a program the case started and never waited for,
#                       still running at its end: named, the case fails
#   child_left_running  a program that ends with 0 and leaves a child of its
#                       own running: named, the case fails
#   game_dies_at_exit   silent_losses with the game made to die by SIGSEGV at
#                       its exit (libdie_at_exit.so): the case fails, naming
#                       the death
set(_planted_cases ${CMAKE_CURRENT_BINARY_DIR}/process_planted)
file(WRITE ${_planted_cases}/step_77.sh "# A step whose program ends with 77.\nsh -c 'exit 77'\necho \"after the step\"\n")
file(WRITE ${_planted_cases}/own_skip.sh "# The case's own skip.\necho \"skipped: planted\"\nexit 77\n")
file(WRITE ${_planted_cases}/left_running.sh "# A program never waited for.\nsleep 300 &\n")
file(WRITE ${_planted_cases}/child_left_running.sh
  "# A program that leaves a child running.\nrun_for_status bash -c 'sleep 301 & exit 0'\n[ \"$status\" -eq 0 ] || fail \"$outcome\"\n")
set(_planted_process_runs
  "step_77|${_planted_cases}/step_77.sh||FAIL: step_77.sh:2: sh -c 'exit 77' ended \\(exit status 77\\)\nstatus 1\n$"
  "own_skip|${_planted_cases}/own_skip.sh||skipped: planted\nstatus 77\n$"
  "left_running|${_planted_cases}/left_running.sh||ok: left_running\nleft running at the end of the case: [0-9]+ sleep 300\nstatus 1\n$"
  "child_left_running|${_planted_cases}/child_left_running.sh||ok: child_left_running\nleft running at the end of the case: [0-9]+ sleep 301\nstatus 1\n$"
  "game_dies_at_exit|silent_losses|LD_PRELOAD=$<TARGET_FILE:die_at_exit> DIE_AT_EXIT=tibbolumo-game|FAIL: data/game/fx.ptc, junk: killed by signal 11, SIGSEGV after SIGTERM\nstatus 1\n$")
foreach(_row IN LISTS _planted_process_runs)
  string(REPLACE "|" ";" _row "${_row}")
  list(GET _row 0 _name)
  list(GET _row 1 _case)
  list(GET _row 2 _environment)
  list(GET _row 3 _expected)
  add_test(NAME tibbolumo.process_planted.${_name}
           COMMAND sh -c "env $1 bash \"$2\" \"$3\" \"$4\" \"$5\" \"$6\" 2>&1; echo \"status $?\""
                   planted "${_environment}" ${CMAKE_CURRENT_LIST_DIR}/Game/process/process_check.sh ${_case}
                   $<TARGET_FILE:tibbolumo> ${CMAKE_CURRENT_BINARY_DIR}/game_process/planted_${_name}
                   $<TARGET_FILE:tibbolumo_tests>)
  set_tests_properties(tibbolumo.process_planted.${_name} PROPERTIES PASS_REGULAR_EXPRESSION "${_expected}" TIMEOUT 240)
endforeach()
# The process checks' readings of xwd dumps (xwd_picture.py, xwd_colours.py)
# over dumps made by the checks, in each picture format xwd writes.
foreach(_reader xwd_picture xwd_colours)
  add_test(NAME tibbolumo.${_reader}
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/Game/process/${_reader}_check.py
                   ${CMAKE_CURRENT_LIST_DIR}/Game/process/${_reader}.py)
endforeach()
# The game's folders use one another in one direction, from the bottom up
# (docs/game.md, "The folders and their order"; peers joined by ","):
# layers.game_folders fails on an include that runs up or sideways.
set(_game_folders "Web;Game/Services;Game/Level;Game/Hud,Game/Tutorials;Game/Windows;Game/Screens;Game")
# Within these folders the files use one another in one direction too: no
# part (a header with its source) reaches itself again through its includes.
# The level (one class and its helpers over many files) and Web (requests
# and their private parts) are not yet so.
set(_acyclic_folders "Game/Services;Game/Hud;Game/Tutorials;Game/Windows;Game/Screens;Game")
add_test(NAME layers.game_folders
         COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} "-DORDER=${_game_folders}"
                 "-DACYCLIC=${_acyclic_folders}" -P ${CMAKE_CURRENT_LIST_DIR}/Game/game_folders_check.cmake)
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
# Include circles planted within folders: two parts of the game's own folder
# that include each other (the entry point and the application), three of
# the HUD round a circle; a circle within the level is not yet a fault.
set(_circles ${CMAKE_CURRENT_BINARY_DIR}/game_folders_circles)
file(REMOVE_RECURSE ${_circles})
file(WRITE ${_circles}/sources/Game/PlantedEntry.h "#pragma once\n")
file(WRITE ${_circles}/sources/Game/PlantedEntry.cpp "#include \"sources/Game/PlantedEntry.h\"\n#include \"sources/Game/PlantedApplication.h\"\n")
file(WRITE ${_circles}/sources/Game/PlantedApplication.h "#pragma once\n")
file(WRITE ${_circles}/sources/Game/PlantedApplication.cpp "#include \"sources/Game/PlantedEntry.h\"\n")
file(WRITE ${_circles}/sources/Game/Hud/PlantedA.h "#pragma once\n#include \"sources/Game/Hud/PlantedB.h\"\n")
file(WRITE ${_circles}/sources/Game/Hud/PlantedB.h "#pragma once\n#include \"sources/Game/Hud/PlantedC.h\"\n")
file(WRITE ${_circles}/sources/Game/Hud/PlantedC.h "#pragma once\n")
file(WRITE ${_circles}/sources/Game/Hud/PlantedC.cpp "#include \"sources/Game/Hud/PlantedA.h\"\n")
file(WRITE ${_circles}/sources/Game/Level/PlantedX.h "#pragma once\n")
file(WRITE ${_circles}/sources/Game/Level/PlantedX.cpp "#include \"sources/Game/Level/PlantedY.h\"\n")
file(WRITE ${_circles}/sources/Game/Level/PlantedY.h "#pragma once\n")
file(WRITE ${_circles}/sources/Game/Level/PlantedY.cpp "#include \"sources/Game/Level/PlantedX.h\"\n")
add_test(NAME layers.game_folders_planted_circles
         COMMAND ${CMAKE_COMMAND} -DROOT=${_circles} "-DORDER=${_game_folders}" "-DACYCLIC=${_acyclic_folders}"
                 -P ${CMAKE_CURRENT_LIST_DIR}/Game/game_folders_check.cmake)
set_tests_properties(layers.game_folders_planted_circles PROPERTIES PASS_REGULAR_EXPRESSION
  "^sources/Game/Hud/PlantedA.h includes sources/Game/Hud/PlantedB.h, sources/Game/Hud/PlantedB.h includes sources/Game/Hud/PlantedC.h, sources/Game/Hud/PlantedC.cpp includes sources/Game/Hud/PlantedA.h: the files of Game/Hud include one another round a circle\nsources/Game/PlantedApplication.cpp includes sources/Game/PlantedEntry.h, sources/Game/PlantedEntry.cpp includes sources/Game/PlantedApplication.h: the files of Game include one another round a circle\n.*2 faults break")
