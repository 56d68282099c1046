# gameprobe [--seed N] [--level N] STEP...: the game's application over the
# build's data package, driven by scripted steps, its screens, windows,
# exits and level events printed (tests/sources/gameprobe.cpp).
add_executable(gameprobe ${CMAKE_CURRENT_SOURCE_DIR}/sources/gameprobe.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/sources/gameprobe_steps.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/sources/gameprobe_play.cpp)
target_link_libraries(gameprobe PRIVATE tibbolumo_game vexo_test_support)
target_compile_definitions(gameprobe PRIVATE VEXO_DATA_PACKAGE="${VEXO_DATA_PACKAGE}")
add_dependencies(gameprobe content_package)
# The checks' picture comparison (tests/sources/gameprobe_ppmdiff.cpp).
add_executable(gameprobe_ppmdiff ${CMAKE_CURRENT_SOURCE_DIR}/sources/gameprobe_ppmdiff.cpp)

# gameprobe.NAME: see tests/sources/Game/gameprobe_check.cmake. EXPECT is a
# regular expression over the whole output (empty: anything), SHOTS pairs a
# picture the steps write (in the check's own folder) with its golden in the
# archive tests/data/gameprobe/NAME.tar.gz.
function(vexo_gameprobe_test name status expect error shots)
  set(_goldens "")
  if(shots)
    set(_goldens ${CMAKE_CURRENT_SOURCE_DIR}/data/gameprobe/${name}.tar.gz)
  endif()
  add_test(NAME gameprobe.${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe> "-DARGS=${ARGN}" -DSTATUS=${status}
                   "-DEXPECT=${expect}" "-DERROR=${error}" "-DSHOTS=${shots}" "-DGOLDENS=${_goldens}"
                   -DPPMDIFF=$<TARGET_FILE:gameprobe_ppmdiff>
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/${name}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/sources/Game/gameprobe_check.cmake)
  set_tests_properties(gameprobe.${name} PROPERTIES TIMEOUT 300)
endfunction()

# The flow starts on the game screen with level 1 (seed 1): a running level
# two seconds after its start, the back key's pause window, a second back key
# resumes; then the level is played to its win and the finish window shows.
vexo_gameprobe_test(level1 0
  "^0 activate GameScreen\n[0-9]+ level 1 start\n[0-9]+ window PauseWindow open\n[0-9]+ window PauseWindow close\n[0-9]+ finished won [0-9]+\n[0-9]+ window FinishWindow open\n[0-9]+ window FinishWindow close\n[0-9]+ deleted GameScreen\n$"
  "^$" "running.ppm=running.ppm;pause.ppm=pause.ppm;finish.ppm=finish.ppm"
  wait:level frames:120 shot:running.ppm back "wait:window PauseWindow open" frames:40 shot:pause.ppm back
  "wait:window PauseWindow close" play "wait:window FinishWindow open" frames:150 shot:finish.ppm)
# A level without candies is lost by the idle timer: the loss window; its
# back button leaves through "Menu", which comes back to the game screen.
vexo_gameprobe_test(loss 0
  "^0 activate GameScreen\n[0-9]+ level 3 start\n[0-9]+ finished lost 0\n[0-9]+ window LooseWindow open\n[0-9]+ exit Menu\n[0-9]+ window LooseWindow close\n[0-9]+ deleted GameScreen\n[0-9]+ activate GameScreen\n"
  "^$" "loss.ppm=loss.ppm"
  --level 3 "wait:window LooseWindow open" frames:60 shot:loss.ppm press:BackButton "wait:exit Menu" wait:level)
# Usage errors: status 2.
vexo_gameprobe_test(usage 2 "" "^gameprobe: unknown step nothing\nusage: gameprobe " "" nothing)
vexo_gameprobe_test(bad_tap 2 "" "^gameprobe: bad step tap:1\nusage: gameprobe " "" tap:1)
# A node that is nowhere on screen: status 1.
vexo_gameprobe_test(no_node 1 "" "^gameprobe: no node Nowhere on screen\n$" "" wait:level press:Nowhere)
