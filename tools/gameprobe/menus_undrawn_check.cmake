# gameprobe.menus_undrawn: the menus count frames as a drawn run does. A
# screen waits for its pictures, which load in the background; the probe
# loads them before the next frame, so the wait is one frame whether the
# frames are drawn or not. gameprobe (TOOL) walks from the logos to the main
# menu, presses its info button, watches the credits roll to their end and
# back to the main menu, and presses its play button for the level
# selection: once drawing every frame (--drawn), once drawing none. Both
# must print the same lines at the same frames. The runs use a small client
# size (320 x 240), which the menus' lines do not depend on, so that the
# drawn run costs a quarter of a full-size one.
include(${CMAKE_CURRENT_LIST_DIR}/probe_run.cmake)
file(REMOVE_RECURSE ${WORK})
set(STATUS 0)
set(ERROR "")

set(args --size 320x240 --start Splash "wait:activate MainMenuScreen" settle frames:90 press:InfoButton
         "wait:activate CreditsScreen" "wait:activate MainMenuScreen" settle frames:90 press:PlayButton
         "wait:activate LevelSelectScreen" settle frames:30)
gameprobe_checked_run(${WORK}/drawn SILENT ARGS --drawn ${args})
set(drawn "${probe_output}")
gameprobe_checked_run(${WORK}/walked SILENT ARGS ${args})
set(walked "${probe_output}")
set(flow "^0 activate SplashScreen\n[0-9]+ deleted SplashScreen\n[0-9]+ activate MainMenuScreen\n[0-9]+ exit Credits\n"
         "[0-9]+ deleted MainMenuScreen\n[0-9]+ activate CreditsScreen\n[0-9]+ exit Menu\n[0-9]+ deleted CreditsScreen\n"
         "[0-9]+ activate MainMenuScreen\n[0-9]+ exit Game\n[0-9]+ deleted MainMenuScreen\n"
         "[0-9]+ activate LevelSelectScreen\n[0-9]+ deleted LevelSelectScreen\n$")
string(CONCAT flow ${flow})
if(NOT drawn MATCHES "${flow}")
  message(FATAL_ERROR "gameprobe --drawn ${args} did not walk the menus:\n${drawn}")
endif()
if(NOT walked STREQUAL drawn)
  message(FATAL_ERROR "gameprobe ${args} printed\n${walked}\nwhere a drawn run printed\n${drawn}")
endif()
message("the menus, the same lines drawn and undrawn:\n${walked}")
