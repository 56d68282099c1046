# flowprobe GAME_FILE FRAMES [STEP...]: a game file run by the framework
# application, its screens' and windows' events printed frame by frame.
add_executable(flowprobe ${CMAKE_CURRENT_LIST_DIR}/flowprobe.cpp)
target_link_libraries(flowprobe PRIVATE game game_internal vexo vexo_test_support)
set(_flow ${PROJECT_SOURCE_DIR}/tests/data/game/flow)
# flowprobe.NAME: runs the tool inside tests/data/game/flow with the
# arguments after SHOTS and checks its exit status, its output against the
# file EXPECTED there (when given) and its error text against ERROR (empty:
# none); SHOTS pairs each picture the steps write with its golden (see
# tools/support/golden_check.cmake).
function(vexo_flowprobe_test name status expected error shots)
  if(expected)
    set(expected ${_flow}/${expected})
  endif()
  add_test(NAME flowprobe.${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:flowprobe> -DDIR=${_flow} "-DARGS=${ARGN}"
                   -DSTATUS=${status} -DEXPECTED=${expected} "-DERROR=${error}" "-DGOLDENS=${shots}"
                   -P ${PROJECT_SOURCE_DIR}/tools/support/golden_check.cmake)
  set_tests_properties(flowprobe.${name} PROPERTIES TIMEOUT 120)
endfunction()
set(_shots ${CMAKE_CURRENT_BINARY_DIR}/flowprobe_shots)
file(MAKE_DIRECTORY ${_shots})
# Menu, a tap on its button, the exit through the loading screen, a window
# opened and closed over the game screen; three pictures against goldens.
vexo_flowprobe_test(walk 0 walk.out ""
                    "${_shots}/menu.ppm=${_flow}/menu.ppm;${_shots}/play.ppm=${_flow}/play.ppm"
                    probe.game 12 1:shot:${_shots}/menu.ppm 6:tap:320,240 8:exit:Play 12:shot:${_shots}/play.ppm)
vexo_flowprobe_test(window 0 window.out ""
                    "${_shots}/popup.ppm=${_flow}/popup.ppm"
                    probe.game 14 2:exit:Play 7:push:Options 9:exit:Back 11:open:Popup 12:shot:${_shots}/popup.ppm
                    14:close:Popup)
vexo_flowprobe_test(missing_game 1 "" "^flowprobe: Game file does not load \\(none.game\\)\n$" "" none.game 1)
vexo_flowprobe_test(usage 2 "" "^usage: flowprobe GAME_FILE FRAMES \\[STEP...\\]\n$" "" probe.game many)
