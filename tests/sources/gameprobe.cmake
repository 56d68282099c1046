# gameprobe [--seed N] [--level N] STEP...: the game's application over the
# build's data package, driven by scripted steps, its screens, windows,
# exits and level events printed (tests/sources/gameprobe.cpp).
add_executable(gameprobe ${CMAKE_CURRENT_SOURCE_DIR}/sources/gameprobe.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/sources/gameprobe_steps.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/sources/gameprobe_play.cpp)
target_link_libraries(gameprobe PRIVATE tibbolumo_game vexo_test_support)
target_compile_definitions(gameprobe PRIVATE VEXO_DATA_PACKAGE="${VEXO_DATA_PACKAGE}")
add_dependencies(gameprobe content_package)

# gameprobe.NAME: see tests/sources/Game/gameprobe_check.cmake. EXPECT is a
# regular expression over the whole output (empty: anything), SHOTS pairs a
# picture the steps write (in the check's own folder) with its golden.
function(vexo_gameprobe_test name status expect error shots)
  add_test(NAME gameprobe.${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe> "-DARGS=${ARGN}" -DSTATUS=${status}
                   "-DEXPECT=${expect}" "-DERROR=${error}" "-DSHOTS=${shots}"
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/${name}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/sources/Game/gameprobe_check.cmake)
  set_tests_properties(gameprobe.${name} PROPERTIES TIMEOUT 300)
endfunction()

# The flow starts on the game screen with level 1; the back key opens the
# pause window; a second one resumes; the window closes.
vexo_gameprobe_test(pause 0
  "^0 activate GameScreen\n[0-9]+ level 1 start\n[0-9]+ window PauseWindow open\n[0-9]+ window PauseWindow close\n[0-9]+ deleted GameScreen\n$"
  "^$" ""
  wait:level frames:60 back wait:window frames:60 back wait:window)
# Usage errors: status 2.
vexo_gameprobe_test(usage 2 "" "^gameprobe: unknown step nothing\nusage: gameprobe " "" nothing)
vexo_gameprobe_test(bad_tap 2 "" "^gameprobe: bad step tap:1\nusage: gameprobe " "" tap:1)
# A node that is nowhere on screen: status 1.
vexo_gameprobe_test(no_node 1 "" "^gameprobe: no node Nowhere on screen\n$" "" wait:level press:Nowhere)
