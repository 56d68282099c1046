# gameprobe [--seed N] [--level N] [--level-file PATH] STEP...: the game's application over the
# build's data package, driven by scripted steps, its screens, windows,
# exits and level events printed (tools/gameprobe/gameprobe.cpp).
add_executable(gameprobe ${CMAKE_CURRENT_LIST_DIR}/gameprobe.cpp
               ${CMAKE_CURRENT_LIST_DIR}/gameprobe_steps.cpp
               ${CMAKE_CURRENT_LIST_DIR}/gameprobe_play.cpp
               ${CMAKE_CURRENT_LIST_DIR}/gameprobe_state.cpp)
target_link_libraries(gameprobe PRIVATE tibbolumo_game vexo_test_support)
add_dependencies(gameprobe content_package)
# The checks' picture comparison (tools/gameprobe/gameprobe_ppmdiff.cpp).
add_executable(gameprobe_ppmdiff ${CMAKE_CURRENT_LIST_DIR}/gameprobe_ppmdiff.cpp)
# The run's "state" lines read back, for the programs that check them
# (tools/gameprobe/gameprobe_states.h); gameprobe.states: those programs'
# verdicts on small outputs (tools/gameprobe/states_check.cmake).
add_library(gameprobe_states STATIC ${CMAKE_CURRENT_LIST_DIR}/gameprobe_states.cpp)
add_test(NAME gameprobe.states
         COMMAND ${CMAKE_COMMAND} -DFIELDCHECK=$<TARGET_FILE:gameprobe_fieldcheck>
                 -DHINTCHECK=$<TARGET_FILE:gameprobe_hintcheck> -DRESTCHECK=$<TARGET_FILE:gameprobe_restcheck>
                 -DDATA=${PROJECT_SOURCE_DIR}/tests/data/gameprobe/states -P ${CMAKE_CURRENT_LIST_DIR}/states_check.cmake)

# gameprobe.NAME: see tools/gameprobe/gameprobe_check.cmake. EXPECT is a
# regular expression over the whole output (empty: anything), SHOTS pairs a
# picture the steps write (in the check's own folder) with its golden in the
# archive tests/data/gameprobe/NAME.tar.gz.
function(vexo_gameprobe_test name status expect error shots)
  set(_goldens "")
  if(shots)
    set(_goldens ${PROJECT_SOURCE_DIR}/tests/data/gameprobe/${name}.tar.gz)
  endif()
  add_test(NAME gameprobe.${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe> "-DARGS=${ARGN}" -DSTATUS=${status}
                   "-DEXPECT=${expect}" "-DERROR=${error}" "-DSHOTS=${shots}" "-DGOLDENS=${_goldens}"
                   -DPPMDIFF=$<TARGET_FILE:gameprobe_ppmdiff>
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/${name}
                   -P ${CMAKE_CURRENT_LIST_DIR}/gameprobe_check.cmake)
  set_tests_properties(gameprobe.${name} PROPERTIES TIMEOUT 300)
endfunction()

# A picture is taken, or a node pressed, a fixed count of frames after
# `settle`: what a screen or window shows starts only once its pictures have
# loaded on the background threads, however long that takes.
# The flow starts on the game screen with level 1 (seed 1): a running level
# six seconds after its start, when the candies dropped in have come to rest (each shot once the pictures have loaded), the back key's pause window, a second back key
# resumes; then the level is played to its win and the finish window shows.
# The sea behind the pause window keeps moving while the window waits for its
# pictures, which the probe loads in one frame, drawn or not: the shot is the
# same in every run.
vexo_gameprobe_test(level1 0
  "^0 activate GameScreen\n[0-9]+ level 1 start\n[0-9]+ window PauseWindow open\n[0-9]+ window PauseWindow close\n[0-9]+ finished won [0-9]+ [1-3] [0-9]+[.][0-9]\n[0-9]+ window FinishWindow open\n[0-9]+ window FinishWindow close\n[0-9]+ deleted GameScreen\n$"
  "^$" "running.ppm=running.ppm;pause.ppm=pause.ppm;finish.ppm=finish.ppm"
  wait:level settle frames:360 shot:running.ppm back "wait:window PauseWindow open" settle frames:40 shot:pause.ppm back
  "wait:window PauseWindow close" play "wait:window FinishWindow open" settle frames:150 shot:finish.ppm)
# A level without a move (the test level idle_loss.xml played as level 7) is
# lost by the idle timer: no star, the loss window; its back button leaves
# through "Menu" for the level selection.
vexo_gameprobe_test(loss 0
  "^0 activate GameScreen\n[0-9]+ level 7 start\n[0-9]+ finished lost 0 0 [0-9]+[.][0-9]\n[0-9]+ window LooseWindow open\n[0-9]+ exit Menu\n[0-9]+ window LooseWindow close\n[0-9]+ deleted GameScreen\n[0-9]+ activate LevelSelectScreen\n"
  "^$" "loss.ppm=loss.ppm"
  --level 7 --level-file ${PROJECT_SOURCE_DIR}/tests/data/levels/idle_loss.xml "wait:window LooseWindow open" settle frames:60 shot:loss.ppm press:BackButton "wait:exit Menu" "wait:activate LevelSelectScreen")
# The back key as the window receives it (key:Esc, through the platform's
# input hooks) after the loss window's "Again": level 2 is lost at once (the
# test level idle_loss.xml in its place, with level 2's tutorial); "Again"
# restarts it; while the tutorial's first hint holds the field, Esc opens the
# pause window, Esc closes it and Esc opens it again; its "Menu" leads to the
# level selection, where Esc goes back to the main menu.
vexo_gameprobe_test(escape_after_again 0
  "[0-9]+ level 2 start\n[0-9]+ finished lost [^\n]*\n[0-9]+ window LooseWindow open\n[0-9]+ exit Restart\n.*[0-9]+ level 2 start\n[0-9]+ window PauseWindow open\n[0-9]+ window PauseWindow close\n[0-9]+ window PauseWindow open\n[0-9]+ exit Menu\n.*[0-9]+ activate LevelSelectScreen\n[0-9]+ exit Menu\n.*[0-9]+ activate MainMenuScreen\n"
  "^$" ""
  --level 2 --level-file ${PROJECT_SOURCE_DIR}/tests/data/levels/idle_loss.xml "wait:window LooseWindow open" settle
  frames:60 press:RestartButton "wait:level 2 start" frames:30 key:Esc "wait:window PauseWindow open" settle frames:30
  key:Esc "wait:window PauseWindow close" frames:30 key:Esc "wait:window PauseWindow open" settle frames:30 press:Exit
  "wait:activate LevelSelectScreen" settle frames:60 key:Esc "wait:activate MainMenuScreen")
# A key step names a key of the engine's key table.
vexo_gameprobe_test(bad_key 2 "" "^gameprobe: bad step key:\nusage: gameprobe " "" key:)
vexo_gameprobe_test(no_key 1 "" "^gameprobe: no key Escape\n$" "" wait:level key:Escape)
# Usage errors: status 2.
vexo_gameprobe_test(usage 2 "" "^gameprobe: unknown step nothing\nusage: gameprobe " "" nothing)
# Without a step: the usage, status 2, no game and no profile
# (tools/gameprobe/usage_check.cmake).
add_test(NAME gameprobe.no_steps
         COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe> -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/no_steps
                 -P ${CMAKE_CURRENT_LIST_DIR}/usage_check.cmake)
set_tests_properties(gameprobe.no_steps PROPERTIES TIMEOUT 120)
vexo_gameprobe_test(bad_tap 2 "" "^gameprobe: bad step tap:1\nusage: gameprobe " "" tap:1)
# A node that is nowhere on screen: status 1.
vexo_gameprobe_test(no_node 1 "" "^gameprobe: no node Nowhere on screen\n$" "" wait:level press:Nowhere)
# The game as a player meets it: the logos, the main menu, the level
# selection (pages 1 and 2), the QR-code window, level 1, its pause window's
# way back to the level selection, and back to the main menu; the pictures
# of the splash screen, the menu, both pages and the QR-code window.
vexo_gameprobe_test(menus 0
  "^0 activate SplashScreen\n[0-9]+ deleted SplashScreen\n[0-9]+ activate MainMenuScreen\n[0-9]+ exit Game\n[0-9]+ deleted MainMenuScreen\n[0-9]+ activate LevelSelectScreen\n[0-9]+ window QRCodeWindow open\n[0-9]+ window QRCodeWindow close\n[0-9]+ exit Game\n[0-9]+ deleted LevelSelectScreen\n[0-9]+ activate GameScreen\n[0-9]+ level 1 start\n[0-9]+ window PauseWindow open\n[0-9]+ exit Menu\n[0-9]+ window PauseWindow close\n[0-9]+ deleted GameScreen\n[0-9]+ activate LevelSelectScreen\n[0-9]+ exit Menu\n[0-9]+ deleted LevelSelectScreen\n[0-9]+ activate MainMenuScreen\n[0-9]+ deleted MainMenuScreen\n$"
  "^$"
  "splash.ppm=splash.ppm;menu.ppm=menu.ppm;levels1.ppm=levels1.ppm;levels2.ppm=levels2.ppm;qr.ppm=qr.ppm"
  --start Splash settle frames:150 shot:splash.ppm "wait:activate MainMenuScreen" settle frames:150 shot:menu.ppm
  press:PlayButton "wait:activate LevelSelectScreen" settle frames:90 shot:levels1.ppm
  press:ButtonRight settle frames:90 shot:levels2.ppm
  press:ButtonQRCode "wait:window QRCodeWindow open" settle frames:60 shot:qr.ppm
  press:BackButton "wait:window QRCodeWindow close" press:ButtonLeft settle frames:60 "press:LevelButton#1" "wait:level 1 start"
  frames:60 back "wait:window PauseWindow open" settle frames:60 press:Exit "wait:activate LevelSelectScreen"
  settle frames:60 back "wait:activate MainMenuScreen")
# The zoom from level 1's button into the level, at about 0, 0.25 and 0.5 s
# (frames of exactly 1/60 s after the click): the world grows around the
# button while the level's sky, growing with it, is still unseen; no sky
# rectangle stands behind the button's number. The zoom ends in the game.
vexo_gameprobe_test(level_zoom 0
  "^0 activate LevelSelectScreen\n[0-9]+ exit Game\n[0-9]+ deleted LevelSelectScreen\n[0-9]+ activate GameScreen\n"
  "^$" "zoom0.ppm=zoom0.ppm;zoom25.ppm=zoom25.ppm;zoom50.ppm=zoom50.ppm"
  --start LevelSelect settle frames:60 "press:LevelButton#1" shot:zoom0.ppm frames:14 shot:zoom25.ppm frames:14
  shot:zoom50.ppm "wait:exit Game" "wait:activate GameScreen")
# press:NODE#K: the K-th node of the name; past the last one the step fails.
vexo_gameprobe_test(press_nth 1 "" "^gameprobe: no node LevelButton on screen\n$" ""
  --start LevelSelect settle "press:LevelButton#99")
vexo_gameprobe_test(bad_press 2 "" "^gameprobe: bad step press:Dot#0\nusage: gameprobe " "" "press:Dot#0")
# The main menu's exits to the credits, achievements and completion screens,
# raised by name: the credits roll through and return to the main menu by
# themselves; the achievements leave by the back key at once, the completion
# screen by the back key through "Exit".
vexo_gameprobe_test(credits_screens 0
  "[0-9]+ activate MainMenuScreen\n[0-9]+ exit Credits\n[0-9]+ deleted MainMenuScreen\n[0-9]+ activate CreditsScreen\n[0-9]+ exit Menu\n[0-9]+ deleted CreditsScreen\n[0-9]+ activate MainMenuScreen\n[0-9]+ exit Achievements\n[0-9]+ deleted MainMenuScreen\n[0-9]+ activate AchievementsScreen\n[0-9]+ exit Menu\n[0-9]+ deleted AchievementsScreen\n[0-9]+ activate MainMenuScreen\n[0-9]+ exit GameComplete\n[0-9]+ deleted MainMenuScreen\n[0-9]+ activate GameCompleteScreen\n[0-9]+ exit Exit\n[0-9]+ deleted GameCompleteScreen\n[0-9]+ activate MainMenuScreen\n"
  "^$" ""
  --start MainMenu "wait:activate MainMenuScreen" exit:Credits "wait:exit Menu" "wait:activate MainMenuScreen"
  exit:Achievements "wait:activate AchievementsScreen" frames:30 back "wait:activate MainMenuScreen"
  exit:GameComplete "wait:activate GameCompleteScreen" frames:30 back "wait:activate MainMenuScreen")
# The players: the greedy one (the largest group every 30 frames) wins level
# 2; the random one (a random candy every 30 frames, its own generator
# seeded by --seed) plays it to an end. A play step names no other player.
vexo_gameprobe_test(play_greedy 0 "\n[0-9]+ finished won [0-9]+ [1-3] [0-9]+[.][0-9]\n" "^$" ""
  --level 2 wait:level play:greedy)
# Two monsters of a colour side by side are a group a tap takes: where they
# are the only move left (the test level monster_pair.xml as level 7), the
# greedy player takes them and wins rather than waiting for ever.
vexo_gameprobe_test(play_greedy_monster_pair 0 "\n[0-9]+ finished won [0-9]+ [1-3] [0-9]+[.][0-9]\n" "^$" ""
  --level 7 --level-file ${PROJECT_SOURCE_DIR}/tests/data/levels/monster_pair.xml wait:level play:greedy)
vexo_gameprobe_test(play_random 0 "\n[0-9]+ finished (won [0-9]+ [1-3]|lost [0-9]+ 0) [0-9]+[.][0-9]\n" "^$" ""
  --seed 3 --level 2 wait:level play:random)
# The finished line's score is the one the finish window shows
# (tools/gameprobe/result_check.cmake).
add_test(NAME gameprobe.result
         COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe> -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/result
                 -P ${CMAKE_CURRENT_LIST_DIR}/result_check.cmake)
set_tests_properties(gameprobe.result PROPERTIES TIMEOUT 300)
vexo_gameprobe_test(bad_play 2 "" "^gameprobe: bad step play:clever\nusage: gameprobe " "" play:clever)
# --level-file needs a level of the catalogue to stand in for.
vexo_gameprobe_test(level_file_no_level 1 "" "^gameprobe: no level 99 for x[.]xml\n$" ""
  --level 99 --level-file x.xml wait:level)
# The QR-code window's code reads as the store link of the platform
# settings, at the design size and scaled up (tools/gameprobe/qr_scan_check.cmake).
add_test(NAME gameprobe.qr_scan
         COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe>
                 -DPLATFORM=${PROJECT_SOURCE_DIR}/content/data/platform_specific.xml
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/qr_scan
                 -P ${CMAKE_CURRENT_LIST_DIR}/qr_scan_check.cmake)
set_tests_properties(gameprobe.qr_scan PROPERTIES TIMEOUT 300)
# A step that names no exit is refused.
vexo_gameprobe_test(bad_exit 2 "" "^gameprobe: bad step exit:\nusage: gameprobe " "" exit:)

# gameprobe.field_state.LEVEL.WxH: the level played for 60 s of game time at
# that client size, three random taps (seed 1) and one "state" a second;
# gameprobe_fieldcheck finds what the player could not see or tap (shapes
# out of the field or under the ground, links joined to nothing, shapes
# not drawn, collected monsters left behind). One test per level and size,
# so that they run side by side.
add_executable(gameprobe_fieldcheck ${CMAKE_CURRENT_LIST_DIR}/gameprobe_fieldcheck.cpp)
target_link_libraries(gameprobe_fieldcheck PRIVATE gameprobe_states)
function(vexo_gameprobe_field_test level width height)
  set(_steps "")
  foreach(_second RANGE 1 60)
    list(APPEND _steps taps:3 state)
  endforeach()
  set(_name gameprobe.field_state.${level}.${width}x${height})
  add_test(NAME ${_name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe>
                   "-DARGS=--level;${level};--size;${width}x${height};wait:level;${_steps}"
                   -DCHECK=$<TARGET_FILE:gameprobe_fieldcheck> -DWIDTH=${width} -DHEIGHT=${height}
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/field_state_${level}_${width}x${height}
                   -P ${CMAKE_CURRENT_LIST_DIR}/gameprobe_field_check.cmake)
  set_tests_properties(${_name} PROPERTIES TIMEOUT 600)
endfunction()
# Every level of the catalogue (tools/gameprobe/catalogue.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/catalogue.cmake)
vexo_catalogue_levels(_catalogue)
list(LENGTH _catalogue _level_count)
foreach(_level RANGE 1 ${_level_count})
  vexo_gameprobe_field_test(${_level} 1024 768)
  vexo_gameprobe_field_test(${_level} 1280 1024)
endforeach()

# gameprobe.hint_arrows.LEVEL.WxH: the level's tutorial played at that client
# size: a "state" while its first hint springs open and once it has shown,
# then ten rounds of a random tap (seed 1) and three "state"s (the last when
# a hint that follows the tap springs open); gameprobe_hintcheck fails when an
# arrow's tip lies more than a candy radius off the objects its hint
# highlights, when an arrow belongs to a hint that highlights nothing, when a
# highlight is more than a candy larger than the group it stands for, when an
# arrow's tip lies on no candy of that group, when a ring of light lies off
# the group or reaches into a candy outside it, when a bubble leaves the
# client area or covers the objects its hint highlights, or when fewer than
# MIN_HINTS states show a hint with its arrow. The levels with tutorials.
# Their hints that teach a tap wait for it, and any tap that takes a group
# closes them, so the states come every half second for nine seconds (the
# fifth argument; thirteen on level 2, whose first two hints are read for
# six seconds each once the level's title has gone) before the first tap:
# level 1's link and tap hints, level 2's monster, bomb and pile hints show
# their arrows among them, and on level 2 at least MIN_BOMB_HINTS (the sixth
# argument) point at the lightning bomb.
add_executable(gameprobe_hintcheck ${CMAKE_CURRENT_LIST_DIR}/gameprobe_hintcheck.cpp)
target_link_libraries(gameprobe_hintcheck PRIVATE gameprobe_states)
function(vexo_gameprobe_hint_test level width height min_hints)
  set(_steps wait:level frames:18 state frames:72 state)
  if(ARGC GREATER 4)
    foreach(_wait RANGE 1 ${ARGV4})
      list(APPEND _steps frames:30 state)
    endforeach()
  endif()
  foreach(_round RANGE 1 10)
    list(APPEND _steps taps:1 frames:2 state frames:30 state frames:12 state)
  endforeach()
  set(_bombs "")
  if(ARGC GREATER 5)
    set(_bombs ${ARGV5})
  endif()
  set(_name gameprobe.hint_arrows.${level}.${width}x${height})
  add_test(NAME ${_name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe>
                   "-DARGS=--level;${level};--size;${width}x${height};${_steps}"
                   -DCHECK=$<TARGET_FILE:gameprobe_hintcheck> -DWIDTH=${width} -DHEIGHT=${height}
                   "-DCHECK_ARGS=${min_hints};${_bombs}"
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/hint_arrows_${level}_${width}x${height}
                   -P ${CMAKE_CURRENT_LIST_DIR}/gameprobe_field_check.cmake)
  set_tests_properties(${_name} PROPERTIES TIMEOUT 300)
endfunction()
foreach(_size "1024;768" "1280;1024")
  vexo_gameprobe_hint_test(1 ${_size} 8 18)
  vexo_gameprobe_hint_test(2 ${_size} 6 26 2)
endforeach()

# gameprobe.hint_waits.LEVEL.WxH: a hint that teaches a tap waits for it:
# twenty seconds into the level without a tap, level 1 still shows its tap
# hint and not the goal that follows it, level 2 its big group's hint and not
# the hint on collecting a monster, which no monster has asked for
# (tools/gameprobe/hint_texts_check.cmake).
function(vexo_gameprobe_hint_texts_test name present absent)
  add_test(NAME gameprobe.${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe> "-DARGS=${ARGN}" "-DPRESENT=${present}"
                   "-DABSENT=${absent}" -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/${name}
                   -P ${CMAKE_CURRENT_LIST_DIR}/hint_texts_check.cmake)
  set_tests_properties(gameprobe.${name} PROPERTIES TIMEOUT 300)
endfunction()
foreach(_size 1024x768 1280x1024)
  vexo_gameprobe_hint_texts_test(hint_waits.1.${_size} "\n[0-9]+ text Text Tap a candy to pop" "Collect the monsters"
    --level 1 --size ${_size} wait:level frames:1200 texts)
  vexo_gameprobe_hint_texts_test(hint_waits.2.${_size} "\n[0-9]+ text Text Pop the highlighted group" "Pop the monster"
    --level 2 --size ${_size} wait:level frames:1200 texts)
endforeach()
# gameprobe.hint_reading.LEVEL.WxH: the level left untouched from its start,
# a "state" and its texts every fifth of a second: each of its first hints,
# which hold the field while they are read, is seen for four seconds at least
# (its bubble drawn and its text read), and every bubble drawn points at what
# its hint talks about, from its first frame on
# (tools/gameprobe/hint_reading_check.py).
function(vexo_gameprobe_hint_reading_test level width height frames)
  set(_steps wait:level)
  foreach(_state RANGE 1 ${frames} 12)
    list(APPEND _steps state texts frames:12)
  endforeach()
  set(_name gameprobe.hint_reading.${level}.${width}x${height})
  add_test(NAME ${_name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe>
                   "-DARGS=--level;${level};--size;${width}x${height};${_steps}"
                   "-DCHECK=python3;${CMAKE_CURRENT_LIST_DIR}/hint_reading_check.py"
                   -DWIDTH=${width} -DHEIGHT=${height} "-DCHECK_ARGS=12;4;${ARGN}"
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/hint_reading_${level}_${width}x${height}
                   -P ${CMAKE_CURRENT_LIST_DIR}/gameprobe_field_check.cmake)
  set_tests_properties(${_name} PROPERTIES TIMEOUT 300)
endfunction()
# The hints' times do not depend on the window's size (their arrows at both
# sizes: gameprobe.hint_arrows).
vexo_gameprobe_hint_reading_test(1 1024 768 600 "Candies that touch")
vexo_gameprobe_hint_reading_test(2 1024 768 840 "Five candies" "A lightning bomb")
vexo_gameprobe_hint_reading_test(6 1024 768 840 "Pop these five" "A rock never pops")
vexo_gameprobe_hint_reading_test(7 1024 768 600 "Each monster has only")
# gameprobe.hint_early_tap.LEVEL.DELAY: a player who taps at once, before
# the level's title has gone and its pile has come to rest: one live candy
# tapped DELAY frames after the start (seed 8104), then a "state" and its
# texts every fifth of a second. The tap plays (no bubble is there yet to
# take it), and every lesson of the level still comes and is read for four
# seconds at least, pointing at what it talks about
# (tools/gameprobe/hint_reading_check.py): a hint whose bubble still waits
# unseen is not closed by a tap.
function(vexo_gameprobe_hint_early_tap_test level delay frames)
  set(_steps wait:level frames:${delay} taps:1)
  foreach(_state RANGE 1 ${frames} 12)
    list(APPEND _steps state texts frames:12)
  endforeach()
  set(_name gameprobe.hint_early_tap.${level}.${delay})
  add_test(NAME ${_name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe>
                   "-DARGS=--seed;8104;--level;${level};--size;1024x768;${_steps}"
                   "-DCHECK=python3;${CMAKE_CURRENT_LIST_DIR}/hint_reading_check.py"
                   -DWIDTH=1024 -DHEIGHT=768 "-DCHECK_ARGS=12;4;${ARGN}"
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/hint_early_tap_${level}_${delay}
                   -P ${CMAKE_CURRENT_LIST_DIR}/gameprobe_field_check.cmake)
  set_tests_properties(${_name} PROPERTIES TIMEOUT 300)
endfunction()
vexo_gameprobe_hint_early_tap_test(1 60 1320 "Candies that touch" "Tap a candy")
vexo_gameprobe_hint_early_tap_test(1 100 1320 "Candies that touch" "Tap a candy")
vexo_gameprobe_hint_early_tap_test(2 60 1320 "Five candies" "A lightning bomb" "Pop the highlighted group")
vexo_gameprobe_hint_early_tap_test(3 60 840 "A soap bubble")
vexo_gameprobe_hint_early_tap_test(4 60 840 "Ice holds")
vexo_gameprobe_hint_early_tap_test(5 60 840 "Tonight everything falls up")
vexo_gameprobe_hint_early_tap_test(6 60 840 "Pop these five" "A rock never pops")
vexo_gameprobe_hint_early_tap_test(7 60 840 "Each monster has only")
# gameprobe.eager_lessons.LEVEL.WxH: an eager player, who taps a group every
# quarter second from the level's first running frame until it ends, on
# three seeds (SEED, SEED + 1, SEED + 2, one probe with "next" between the
# games) at that client size, is taught every lesson of the level: frame by
# frame (gameprobe --lessons, tools/gameprobe/eager_lessons_check.py) each
# lesson's bubble is on the screen whole (sprung open, opaque, inside the
# window, under no window) for its reading time at least, unbroken, unless
# a win ends the level meanwhile; the level is never lost before its first
# lesson was read; the lessons whose texts begin with the TEXTs come in
# every game; a lesson shows without pointing only after its object was
# there; and the level's clock stands still only while a lesson is read.
# A lesson whose act the player has done before it came is passed over
# (level 1's tap lesson, level 2's big group's, its bomb's once the bomb is
# gone), so only the first lessons are asked for by their texts.
function(vexo_gameprobe_eager_lessons_test level seed width height)
  set(_game wait:level mash:2000 frames:60)
  set(_name gameprobe.eager_lessons.${level}.${width}x${height})
  add_test(NAME ${_name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe>
                   "-DARGS=--lessons;--seed;${seed};--level;${level};--size;${width}x${height};${_game};next;${_game};next;${_game}"
                   "-DCHECK=python3;${CMAKE_CURRENT_LIST_DIR}/eager_lessons_check.py"
                   -DWIDTH=${width} -DHEIGHT=${height} "-DCHECK_ARGS=${ARGN}"
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/eager_lessons_${level}_${width}x${height}
                   -P ${CMAKE_CURRENT_LIST_DIR}/gameprobe_field_check.cmake)
  set_tests_properties(${_name} PROPERTIES TIMEOUT 300)
endfunction()
foreach(_size "1024;768" "1920;1080")
  vexo_gameprobe_eager_lessons_test(1 9107 ${_size} "Candies that touch")
  vexo_gameprobe_eager_lessons_test(2 9114 ${_size} "Five candies")
  vexo_gameprobe_eager_lessons_test(3 9121 ${_size} "A soap bubble")
  vexo_gameprobe_eager_lessons_test(4 9128 ${_size} "Ice holds")
  vexo_gameprobe_eager_lessons_test(5 9135 ${_size} "Tonight everything falls up")
  vexo_gameprobe_eager_lessons_test(6 9142 ${_size} "Pop these five" "A rock never pops")
  vexo_gameprobe_eager_lessons_test(7 9149 ${_size} "Each monster has only")
endforeach()
# gameprobe.lesson_taps.LEVEL.WxH: three players on SEEDS (an eager one, a
# careful one who reads first, one who does at once what the lesson in
# front of it says), watched state by state
# (tools/gameprobe/lesson_taps_check.py): whatever a lesson's arrow and
# rings point at is something a tap takes (a candy, monster or bomb of a
# group of two or more), never a group of one, never empty space, for every
# lesson but the NAMES (level 5's monster, told about, and level 6's rock);
# and the eager player's first tap changes the field within the reading
# time of the lessons before it, 8 s at most.
function(vexo_gameprobe_lesson_taps_test level size seeds)
  set(_name gameprobe.lesson_taps.${level}.${size})
  add_test(NAME ${_name}
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/lesson_taps_check.py $<TARGET_FILE:gameprobe>
                   ${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/lesson_taps_${level}_${size} ${level} ${size} ${seeds}
                   --names Tutorial/Gravity Tutorial/Rock)
  set_tests_properties(${_name} PROPERTIES TIMEOUT 900)
endfunction()
foreach(_level RANGE 1 7)
  math(EXPR _seed "9300 + 10 * ${_level}")
  math(EXPR _other "${_seed} + 1")
  vexo_gameprobe_lesson_taps_test(${_level} 1024x768 "${_seed},${_other}")
  math(EXPR _seed "${_seed} + 5")
  vexo_gameprobe_lesson_taps_test(${_level} 1920x1080 "${_seed}")
endforeach()
# A lesson comes before the act it teaches, never after it: a player who
# closes level 1's first lesson with a tap once it has been read and pops the
# ringed red pair a third of a second later, before the tap lesson has come,
# never meets "Tap a candy..." (it is passed over), and the lesson on
# monsters comes in its place (gameprobe --lessons).
vexo_gameprobe_hint_texts_test(lesson_after_the_act.1
  "\n[0-9]+ lesson dropped Tutorial/TapGroup\n;\n[0-9]+ lesson whole Tutorial/Monster " "lesson (whole|drawn) Tutorial/TapGroup"
  --lessons --level 1 --size 1024x768 wait:level frames:300 tap:500,500 frames:20 tap:133,732 frames:300)
# A tap hits a lesson's bubble only where the player sees the bubble: at
# 1920 x 1080, where the picture is scaled between bars, a tap high in the
# sky leaves level 1's tap lesson up, read and waiting for its tap.
vexo_gameprobe_hint_texts_test(hint_sky_tap.1920x1080 "\n[0-9]+ lesson whole Tutorial/TapGroup "
  "lesson hidden Tutorial/TapGroup"
  --lessons --level 1 --size 1920x1080 wait:level frames:800 tap:1100,150 frames:100)
# gameprobe.lesson_clock.1.WxH: level 1 played as its lessons ask (the
# group its tap hint points at taken once the hint was read: it is drawn
# from about frame 585 on and read to about frame 760), then left
# alone for half a minute (tools/gameprobe/eager_lessons_check.py): the
# lesson on monsters that follows is read, the clock stands still only
# while it is read and runs on while the player waits, and the goal, which
# waits for a monster, never shows before one exists.
function(vexo_gameprobe_lesson_clock_test width height)
  set(_name gameprobe.lesson_clock.1.${width}x${height})
  add_test(NAME ${_name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe>
                   "-DARGS=--lessons;--level;1;--size;${width}x${height};wait:level;frames:840;press:candy1;frames:1800"
                   "-DCHECK=python3;${CMAKE_CURRENT_LIST_DIR}/eager_lessons_check.py"
                   -DWIDTH=${width} -DHEIGHT=${height} "-DCHECK_ARGS=Candies that touch;Tap a candy;Five candies"
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/lesson_clock_1_${width}x${height}
                   -P ${CMAKE_CURRENT_LIST_DIR}/gameprobe_field_check.cmake)
  set_tests_properties(${_name} PROPERTIES TIMEOUT 300)
endfunction()
vexo_gameprobe_lesson_clock_test(1024 768)
vexo_gameprobe_lesson_clock_test(1920 1080)
# gameprobe.hint_place.NAME: a level played with a "state" and its texts
# every tenth of a second for twelve seconds
# (tools/gameprobe/hint_place_check.py): no hint's bubble covers a piece of
# the heads-up display or is drawn while the level's title is read, a bubble
# stays where it was first drawn, and the first hint's arrow holds still, as
# what it points at did before its bubble came. Level 2 with a tap a second
# in, at two sizes (its tap hint points at a group near the top of the
# field, under the monsters bar), level 1 left alone on two seeds whose
# piles settle slowly, and level 1 after the tap its tap hint asks for
# (UNPOINTED: its lesson on monsters is a bubble that points at nothing).
function(vexo_gameprobe_hint_place_test name width height)
  cmake_parse_arguments(PARSE_ARGV 3 _place "UNPOINTED" "" "")
  set(_steps ${_place_UNPARSED_ARGUMENTS})
  set(_check_args "")
  if(_place_UNPOINTED)
    set(_check_args unpointed)
  endif()
  foreach(_state RANGE 1 120)
    list(APPEND _steps frames:6 state texts)
  endforeach()
  set(_name gameprobe.hint_place.${name}.${width}x${height})
  add_test(NAME ${_name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe>
                   "-DARGS=--size;${width}x${height};${_steps}"
                   "-DCHECK=python3;${CMAKE_CURRENT_LIST_DIR}/hint_place_check.py"
                   -DWIDTH=${width} -DHEIGHT=${height} "-DCHECK_ARGS=${_check_args}"
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/hint_place_${name}_${width}x${height}
                   -P ${CMAKE_CURRENT_LIST_DIR}/gameprobe_field_check.cmake)
  set_tests_properties(${_name} PROPERTIES TIMEOUT 300)
endfunction()
vexo_gameprobe_hint_place_test(2.tap 1024 768 --level 2 wait:level frames:60 tap:512,400)
vexo_gameprobe_hint_place_test(2.tap 1920 1080 --level 2 wait:level frames:60 tap:700,560)
vexo_gameprobe_hint_place_test(1.5151 1024 768 --seed 5151 --level 1 wait:level)
vexo_gameprobe_hint_place_test(1.6262 1024 768 --seed 6262 --level 1 wait:level)
# Level 1's lesson on monsters, which comes with the group its tap hint asks
# for, stands clear of the heads-up display at both sizes.
vexo_gameprobe_hint_place_test(1.birth 1024 768 UNPOINTED --level 1 wait:level frames:600 press:candy1)
vexo_gameprobe_hint_place_test(1.birth 1920 1080 UNPOINTED --level 1 wait:level frames:600 press:candy1)
# gameprobe.bubble_clear.LEVEL.SIZE: a careful player's level, every lesson's
# bubble judged where it is placed (tools/gameprobe/bubble_clear_check.py):
# whole on the screen, over none of the shapes of the objects its lesson
# names (all that its query matches) or of the group it lights, and, when it
# points at something, over no lightning bomb, hiding no more of the field's
# candies than another place on the screen would. Levels 1 to 7 at two sizes,
# on two seeds.
function(vexo_gameprobe_bubble_clear_test level size seed)
  set(_name gameprobe.bubble_clear.${level}.${size})
  add_test(NAME ${_name}
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/bubble_clear_check.py $<TARGET_FILE:gameprobe>
                   ${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/bubble_clear_${level}_${size} ${level} ${size} ${seed})
  set_tests_properties(${_name} PROPERTIES TIMEOUT 600)
endfunction()
foreach(_level RANGE 1 7)
  vexo_gameprobe_bubble_clear_test(${_level} 1024x768 1)
  vexo_gameprobe_bubble_clear_test(${_level} 1920x1080 23)
endforeach()
# gameprobe.play_clock.LEVEL.SEED: a greedy player's level watched state by state
# (tools/gameprobe/play_clock_check.py): the level's clock runs whenever no
# hint's bubble is seen, every tap is taken by a hint the player sees or
# plays, and a hint's arrow keeps to the candy it chose. Level 1 at seed 7
# earns its first lightning bomb, whose hint comes with it; at seed 6262 its
# tap hint points at a pair that settles side by side; levels 2 and 5 have
# hints that wait for what they point at. With a first tap (FIRST_TAP frames
# after the level's start) the player taps that late, as a person who reads
# the level first does (gameprobe.play_clock.LEVEL.SEED.late_start): level 1's
# tap hint at seed 6262 then shows for seconds before the first tap, while
# the two red candies of its pair sway side by side under the arrow.
function(vexo_gameprobe_play_clock_test level seed)
  cmake_parse_arguments(PARSE_ARGV 2 _clock "" "FIRST_TAP" "")
  set(_name gameprobe.play_clock.${level}.${seed})
  set(_first_tap "")
  if(DEFINED _clock_FIRST_TAP)
    set(_name ${_name}.late_start)
    set(_first_tap 40 ${_clock_FIRST_TAP})
  endif()
  add_test(NAME ${_name}
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/play_clock_check.py $<TARGET_FILE:gameprobe>
                   ${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/play_clock_${level}_${seed}${_clock_FIRST_TAP}
                   ${PROJECT_SOURCE_DIR}/content/data/levels/level${level}.xml ${level} 1024x768 ${seed}
                   ${_first_tap})
  set_tests_properties(${_name} PROPERTIES TIMEOUT 600)
endfunction()
vexo_gameprobe_play_clock_test(1 6262)
vexo_gameprobe_play_clock_test(1 6262 FIRST_TAP 600)
vexo_gameprobe_play_clock_test(1 7)
vexo_gameprobe_play_clock_test(2 11)
vexo_gameprobe_play_clock_test(5 3)
# gameprobe --stdin: steps sent on standard input a line at a time run in the
# same game and print what one run given them all on its command line prints;
# refused lines and a probe that ends under its driver are named
# (tools/gameprobe/stdin_steps_check.py).
add_test(NAME gameprobe.stdin_steps
         COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/stdin_steps_check.py $<TARGET_FILE:gameprobe>
                 ${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/stdin_steps)
set_tests_properties(gameprobe.stdin_steps PROPERTIES TIMEOUT 600)
# A tap while level 2's first hint is read is answered and dropped, not
# kept to land later: the hint (drawn from frame 220 on and read for 3.4 s,
# to about frame 455) is still read after it, and the next tap, once it has
# been read, moves on to the next hint, which shows a second later.
vexo_gameprobe_hint_texts_test(hint_tap_answer
  "\n3[0-9][0-9] text Text Five candies[^\n]*\n(.*\n)?4[0-9][0-9] text Text Five candies[^\n]*\n(.*\n)?5[0-9][0-9] text Text A lightning bomb!"
  "\n[34][0-9][0-9] text Text A lightning bomb!"
  --level 2 --size 1024x768 wait:level frames:300 texts tap:512,400 frames:180 texts tap:512,400 frames:100 texts)

# Level 2's big group's hint teaches that five make a monster, and the
# bomb's lightning does not take it away: a player who, once the bomb's hint
# has run out, taps the bomb as it said while the next hint comes (on seed
# 4242 that hint is set at frame 1031 and its bubble drawn from about frame
# 1090 on), still reads "Pop the highlighted group." two and a half seconds
# later, the bomb gone.
vexo_gameprobe_hint_texts_test(hint_big_group_after_bomb
  "text Text Pop the highlighted group" "shape [0-9]+ lightning"
  --seed 4242 --level 2 --size 1024x768 wait:level frames:1034 press:candy81 frames:150 texts state)

# Level 1 asks for two monsters and says how one is made: the group its tap
# hint asks for (candy1's pair on the floor), taken once that hint has been
# read (it is drawn from about frame 585 on, read to about frame 761),
# brings "Five candies or more in one group give birth to a monster.", still
# read four seconds later.
vexo_gameprobe_hint_texts_test(hint_birth.1
  "text Text Five candies or more[^\n]*\n([^\n]*\n)*[0-9]+ text Text Five candies or more" ""
  --level 1 --size 1024x768 wait:level frames:800 press:candy1 frames:60 texts frames:240 texts)

# The start caption shows when the level starts and is gone five seconds
# later (the texts after the state hold no "StartLabel").
vexo_gameprobe_test(start_caption 0
  "\n[0-9]+ text StartLabel Level 3\n.*\n[0-9]+ collected [0-9]+\n([0-9]+ text ([^S]|S[^t])[^\n]*\n)*[0-9]+ deleted GameScreen\n$"
  "^$" "" --level 3 wait:level texts frames:300 state texts)
# `texts` lists what a player can read: under the pause window, opened while
# the start caption shows, the caption is hidden by the window's panel and is
# not listed, while the heads-up display's texts, under the window's
# translucent veil only, are.
vexo_gameprobe_test(texts_under_windows 0
  "\n[0-9]+ window PauseWindow open\n[0-9]+ text ScoreLabel 0\n([0-9]+ text [^\n]*\n)*[0-9]+ text Title Paused\n"
  "^$" "" --level 3 wait:level frames:20 back "wait:window PauseWindow open" settle frames:40 texts)
# The last level's win label stands above the finish window's panel: it is
# still read a quarter of a second after the window came and once the
# count-ups are over (the window shows it in front of its veil, so it is
# read among the window's texts); the goals' column has its heading.
vexo_gameprobe_test(win_label_over_finish 0
  "\n[0-9]+ window FinishWindow open\n([0-9]+ text [^\n]*\n)*[0-9]+ text GoalLabel Goal\n([0-9]+ text [^\n]*\n)*[0-9]+ text WinLabel [^\n]+\n([0-9]+ text [^\n]*\n)*[0-9]+ text GoalLabel Goal\n([0-9]+ text [^\n]*\n)*[0-9]+ text WinLabel [^\n]+\n"
  "^$" "" --seed 5 --level 7 wait:level play:greedy frames:15 texts frames:200 texts)
# The loss window: the loss label stands above its panel and is read. The
# monster icon shows with the heads-up display's pieces while the level
# runs; the window takes it into its own scene, where `state` would list it,
# and fades it out with the rest of the display as it comes: once the
# window's show animation has ended no "bar Monster" line follows the
# window's opening (the display's other pieces have gone too).
vexo_gameprobe_test(loss_window_pieces 0
  "\n[0-9]+ bar Monster [0-9.]+ [0-9.]+ [1-9][0-9.]* [1-9][0-9.]*\n([0-9]+ [^\n]*\n)*[0-9]+ window LooseWindow open\n([0-9]+ ([^b][^\n]*|b[^a][^\n]*|ba[^r][^\n]*|bar [^M][^\n]*|bar MonstersBar[^\n]*)\n)*[0-9]+ text LoseLabel No moves left!\n"
  "^$" "" --level 7 --level-file ${PROJECT_SOURCE_DIR}/tests/data/levels/idle_loss.xml wait:level shown state
  "wait:window LooseWindow open" shown state texts)
# A player's frames are walked, not drawn: the run prints what a drawn run
# prints (tools/gameprobe/undrawn_check.cmake).
add_test(NAME gameprobe.play_undrawn
         COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe> -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/play_undrawn
                 -P ${CMAKE_CURRENT_LIST_DIR}/undrawn_check.cmake)
set_tests_properties(gameprobe.play_undrawn PROPERTIES TIMEOUT 600)
# The menus' frames mean the same drawn and undrawn: the logos, the main
# menu, the credits and the level selection print the same lines at the same
# frames either way (tools/gameprobe/menus_undrawn_check.cmake).
add_test(NAME gameprobe.menus_undrawn
         COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe> -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/menus_undrawn
                 -P ${CMAKE_CURRENT_LIST_DIR}/menus_undrawn_check.cmake)
set_tests_properties(gameprobe.menus_undrawn PROPERTIES TIMEOUT 600)
# A game after "next" plays as a new process would (tools/gameprobe/next_check.cmake).
add_test(NAME gameprobe.next_game
         COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe> -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/next_game
                 -P ${CMAKE_CURRENT_LIST_DIR}/next_check.cmake)
set_tests_properties(gameprobe.next_game PROPERTIES TIMEOUT 600)
# The main menu's sound button is crossed out while the sound is muted, read
# back from the drawn menu: after the slider is pulled to its left end, and
# when a later start opens the menu with that stored volume
# (tools/gameprobe/muted_button_check.py).
add_test(NAME gameprobe.muted_button
         COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/muted_button_check.py $<TARGET_FILE:gameprobe>
                 ${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/muted_button)
set_tests_properties(gameprobe.muted_button PROPERTIES TIMEOUT 600)
# The pause window's music and sound buttons show in the main menu's colours,
# at rest and checked, read back from both drawn screens
# (tools/gameprobe/pause_icons_check.py).
add_test(NAME gameprobe.pause_icons
         COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/pause_icons_check.py $<TARGET_FILE:gameprobe>
                 ${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/pause_icons)
set_tests_properties(gameprobe.pause_icons PROPERTIES TIMEOUT 600)
# The win label reads at 3:1 or more against what lies behind it once the
# finish window has come, read back from the drawn screen
# (tools/gameprobe/win_label_check.py).
add_test(NAME gameprobe.win_label
         COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/win_label_check.py $<TARGET_FILE:gameprobe>
                 ${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/win_label)
set_tests_properties(gameprobe.win_label PROPERTIES TIMEOUT 600)
# "state" marks the candies in soap bubbles and in ice cubes and draws the
# gravity point (tools/gameprobe/elements_check.cmake), at both sizes.
foreach(_size 1024x768 1280x1024)
  string(REPLACE "x" ";" _wh ${_size})
  list(GET _wh 0 _width)
  list(GET _wh 1 _height)
  add_test(NAME gameprobe.elements.${_size}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe> -DWIDTH=${_width} -DHEIGHT=${_height}
                   -DLEVEL_FILE=${PROJECT_SOURCE_DIR}/tests/data/levels/elements.xml
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/elements_${_size}
                   -P ${CMAKE_CURRENT_LIST_DIR}/elements_check.cmake)
  set_tests_properties(gameprobe.elements.${_size} PROPERTIES TIMEOUT 300)
endforeach()
# A level whose goal can no longer be reached ends as one without a move:
# the test level colour_runs_out.xml (as level 7) has one blue monster to
# collect, and its only blue candies are a pair far from it. A tap takes
# the pair once the level's lesson has been read and has gone (it holds the
# field until then: its bubble is drawn from about frame 240 on, for six
# seconds; the pair is tapped twice, 30 frames apart, on the same spot:
# nothing lies there for the second once the pair is gone),
# and although the red pair is still a move, the level is lost 3.5 s later
# and the loss window comes within seven seconds of the tap, its label
# saying why: no blue candy is left for the blue monster, not "No moves
# left!" nor the vaguer "Too few candies left!". On
# colour_to_come.xml, the same field with cannons that keep 40 shapes in
# play, blue candies are still to come: the level plays on ten seconds
# after the tap.
vexo_gameprobe_hint_texts_test(goal_out_of_reach
  "\n[0-9]+ finished lost [0-9]+ 0 [0-9]+[.][0-9]\n[0-9]+ window LooseWindow open\n[0-9]+ field [^\n]*\n([0-9]+ [^\n]*\n)*[0-9]+ text LoseLabel No blue candies left for the blue monster!\n"
  "No moves left|Too few candies"
  --level 7 --level-file ${PROJECT_SOURCE_DIR}/tests/data/levels/colour_runs_out.xml wait:level frames:630
  tap:795,733 frames:30 tap:795,733 frames:420 state texts)
vexo_gameprobe_hint_texts_test(goal_colour_to_come "\n[0-9]+ field " "finished|LooseWindow"
  --level 7 --level-file ${PROJECT_SOURCE_DIR}/tests/data/levels/colour_to_come.xml wait:level frames:630
  tap:795,733 frames:30 tap:795,733 frames:600 state)
# --stranded: at the frame a level is lost, each monster left on the field
# with the candies of its colour still there (the test level stranded.xml:
# a yellow monster with one yellow candy out of its reach, a blue one with
# no blue candy left).
vexo_gameprobe_test(stranded 0
  "\n[0-9]+ stranded [0-9]+ yellow 1\n[0-9]+ stranded [0-9]+ blue 0\n[0-9]+ finished lost 0 0 [0-9]+[.][0-9]\n"
  "^$" "" --stranded --level 7 --level-file ${PROJECT_SOURCE_DIR}/tests/data/levels/stranded.xml "wait:window LooseWindow open")
