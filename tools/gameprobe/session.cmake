# gameprobe.session: a player's whole session through the game under the
# display (tools/gameprobe/session_check.cmake). The profile
# tests/data/e2e/profile.dat (version 3: name "Tester", levels 1 and 7 open,
# fullscreen off) is played from the splash through every screen and window,
# level 7 being the test level tests/data/levels/idle_loss.xml (no move: lost
# by the idle timer);
# each is listed with `texts` and shot, the shots compared with the goldens
# packed in tests/data/e2e/shots.tar.gz (see tests/data/e2e/README.md).
set(_e2e ${PROJECT_SOURCE_DIR}/tests/data/e2e)
set(_session_steps
  "wait:activate SplashScreen" frames:60 settle texts shot:splash.ppm
  "wait:activate MainMenuScreen" settle frames:150 texts shot:menu.ppm
  press:InfoButton "wait:activate CreditsScreen" settle frames:150 texts shot:credits.ppm
  press:ButtonBack "wait:activate MainMenuScreen" settle frames:150
  press:PlayButton "wait:activate LevelSelectScreen" settle frames:90 press:ButtonRight settle frames:90 texts
  shot:levelselect.ppm
  "press:LevelButton#7" "wait:level 7 start" settle frames:30 texts shot:level7.ppm
  "wait:window LooseWindow open" settle frames:120 texts shot:loose.ppm
  press:RestartButton "wait:level 7 start" "wait:window LooseWindow open" settle frames:120
  press:BackButton "wait:activate LevelSelectScreen" settle frames:90 press:ButtonLeft settle frames:90
  "press:LevelButton#1" "wait:level 1 start" settle frames:30 texts shot:level1.ppm
  back "wait:window PauseWindow open" settle frames:60 texts shot:pause.ppm back "wait:window PauseWindow close"
  play "wait:window FinishWindow open" settle frames:300 texts shot:finish.ppm
  press:BackButton "wait:activate LevelSelectScreen" settle frames:90 texts
  back "wait:activate MainMenuScreen" settle frames:150
  exit:Achievements "wait:activate AchievementsScreen" settle frames:90 texts shot:achievements.ppm
  back "wait:activate MainMenuScreen" settle frames:150
  exit:GameComplete "wait:activate GameCompleteScreen" settle frames:90 texts
  back "wait:activate MainMenuScreen" settle frames:150
  press:CloseButton)
# The completion screen loops its animation: its phase at the shot depends
# on how long its pictures took to load, so it is listed, not shot.
set(_session_shots splash menu credits levelselect level7 loose level1 pause finish achievements)
add_test(NAME gameprobe.session
         COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe> -DDUMP=$<TARGET_FILE:profiledump>
                 "-DARGS=--start;Splash;--level;7;--level-file;${PROJECT_SOURCE_DIR}/tests/data/levels/idle_loss.xml;${_session_steps}" -DSTATUS=0 -DPROFILE=${_e2e}/profile.dat
                 -DGOLDENS=${_e2e}/shots.tar.gz "-DSHOTS=${_session_shots}" -DPPMDIFF=$<TARGET_FILE:gameprobe_ppmdiff> -DLEVELS=7
                 "-DEXPECT=activate SplashScreen\n.*activate MainMenuScreen\n.*activate CreditsScreen\n.*activate LevelSelectScreen\n.*level 7 start\n.*finished lost .*window LooseWindow open\n.*level 7 start\n.*window LooseWindow open\n.*level 1 start\n.*window PauseWindow open\n.*window PauseWindow close\n.*finished won .*window FinishWindow open\n.*activate LevelSelectScreen\n.*activate MainMenuScreen\n.*activate AchievementsScreen\n.*activate GameCompleteScreen\n.*activate MainMenuScreen\n"
                 "-DDUMPED=^name Tester\n.*fullscreen 0\n.*level 1 0 0 (18|19|22|23)\nlevel 2 0 0 0\n.*level 7 0 0 16\n"
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/session
                 -P ${CMAKE_CURRENT_LIST_DIR}/session_check.cmake)
set_tests_properties(gameprobe.session PROPERTIES TIMEOUT 900)
