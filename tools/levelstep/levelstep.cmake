# levelstep [--seed N] [--dt S] [--pak FILE] [--number N] [--states F,F...]
# LEVEL FRAMES [N:shot:FILE | N:tap:X,Y ...]: a
# level file run without a display on the build's data package, its
# settings, cannons, events, final shapes and links printed (and the shapes
# and links after each frame --states lists); --play LEVEL plays it in a
# window (tools/levelstep/levelstep.cpp).
add_executable(levelstep ${CMAKE_CURRENT_LIST_DIR}/levelstep.cpp ${CMAKE_CURRENT_LIST_DIR}/levelstep_shot.cpp
                         ${CMAKE_CURRENT_LIST_DIR}/levelstep_play.cpp)
target_link_libraries(levelstep PRIVATE tibbolumo_game vexo_test_support)
add_dependencies(levelstep content_package)

set(_levels ${PROJECT_SOURCE_DIR}/content/data/levels)
set(_level_data ${PROJECT_SOURCE_DIR}/tests/data/levels)
# levelstep.NAME: see tools/levelstep/levelstep_check.cmake.
function(vexo_levelstep_test name status expect error twice)
  add_test(NAME levelstep.${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:levelstep> "-DARGS=${ARGN}" -DSTATUS=${status}
                   "-DEXPECT=${expect}" "-DERROR=${error}" -DTWICE=${twice}
                   -P ${CMAKE_CURRENT_LIST_DIR}/levelstep_check.cmake)
  set_tests_properties(levelstep.${name} PROPERTIES TIMEOUT 120)
endfunction()

# Level 1 of the game comes alive within a second (0.8 s of its start
# animation) and keeps its candies on the field; a run prints the same bytes.
vexo_levelstep_test(level1 0
  "^settings maxShapeCount=30 linearDumping=0 initialDropCount=0 starCountGoal=2 starTime=10 starScore=3300 disableLightning=0 disableAchievements=0 gravityPoint=0,0 pointGravity=0 levelType=0 gravity=10 fieldRect=32,0,960,720 minGroup=2 birthSize=5\n@@\ncannon LeftCannon 1 212 660 72 36 392 348 240 72\n@@\ncannon RightCannon 1 740 660 72 36 392 348 240 72\n@@\n4[0-9] started\n@@\nfield [0-9.]+ [0-9.]+ [0-9.]+\n@@\nshape 0 Character 0 @@\nshape 18 Stone 0 @@\nshape 19 Stone 1 @@\nhud 0 0.0 0 2\ndecor 4 4\n"
  "^$" TRUE ${_levels}/level1.xml 120)
# Level 1's cannons fill the field (a candy every 0.125 s, the first in the
# first frame); once it is full and nobody plays, the monsters bar wishes
# 8 s after the last candy.
vexo_levelstep_test(level1_spawn 0
  "\n1 spawn (Left|Right)Cannon [0-9.]+ [0-9.]+ -?[0-9.]+ -[0-9.]+\n9 spawn (Left|Right)Cannon @@\n65 spawn [^\n]*\n(4[0-9] started\n)?54[0-9] wish\n"
  "^$" TRUE ${_levels}/level1.xml 600)
# No move left: lost by the idle timer 3.5 s after the attachment, the
# game-over sequence tells the screen 2 s later.
vexo_levelstep_test(stuck 0 "\n211 sound LevelLost\n211 lose 2\n33[0-9] finished 0 0 0\n" "^$" TRUE
  ${_level_data}/stuck.xml 400)
# A tap collects the one monster the goal asks for: the level is won, and
# the end sequence on the emptied field tells the screen 3 s later. Played
# as level 8, which has no tutorial: as level 1 (a plain run's number) the
# tutorial's first hint would hold the field while it is read.
vexo_levelstep_test(win 0 "\n60 win\n@@\n60 action 1 0 0 2 1\n@@\n240 finished 250 0 1\n" "^$" TRUE
  --number 8 ${_level_data}/win.xml 300 60:tap:246,360)
# Every other level of the catalogue loads and runs.
foreach(_n 2 3 4 5 6 7)
  vexo_levelstep_test(level${_n} 0 "^settings " "^$" FALSE ${_levels}/level${_n}.xml 5)
endforeach()
# The pairs of levels 5 to 7 come down onto their monsters when a person
# takes the lids under them, at a person's pace from frame 200 (the pile has
# settled): each nest first, then the lid over it, and each lid over a
# monster; at the end every pair that lay on a lid is in one group with its
# monster, born of the nest or placed (tools/levelstep/pairs_check.py). A
# pair held by candies beside or above it hangs in the net of links instead.
# Level 5 falls up: its first tap closes the tutorial's hint; level 6's
# first two taps close its two hints, level 7's first tap its one, each only
# when the hint is seen then: levelstep draws nothing, so a hint whose
# bubble waits to find its group on screen is never seen and takes no tap,
# and the step is left out.
foreach(_case
    "5|hint:145.2,334|tap:107.8,400|tap:405.4,400|tap:777.4,400|pair:145.2,334:107.8,466|pair:442.8,334:442.8,466|pair:814.8,334:814.8,466"
    "6|hint:294,386|hint:294,386|tap:294,386|tap:331,320|tap:591.6,386|tap:628.6,320|tap:107.8,320|tap:777.4,320|pair:70.8,386:70.8,254|pair:294,386:294,254|pair:591.6,386:591.6,254|pair:889.2,386:889.2,254"
    "7|hint:107.8,320|tap:107.8,320|tap:294,386|tap:331,320|tap:591.6,386|tap:628.6,320|tap:777.4,320|pair:70.8,386:70.8,254|pair:294,386:294,254|pair:591.6,386:591.6,254|pair:889.2,386:889.2,254")
  string(REPLACE "|" ";" _steps "${_case}")
  list(POP_FRONT _steps _n)
  add_test(NAME levelstep.pairs.${_n}
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/pairs_check.py $<TARGET_FILE:levelstep> ${_levels}/level${_n}.xml
                   ${_n} 200 ${_steps})
  set_tests_properties(levelstep.pairs.${_n} PROPERTIES TIMEOUT 300)
endforeach()
# A Night level, with a seed, a step of 0.05 s and a level number: water
# without clouds; its display has no monster goal.
vexo_levelstep_test(night 0 "levelType=1 .* birthSize=100\n@@\nhud 0 0.0 - -\ndecor 0 4\n" "^$" FALSE --seed 7
  --dt 0.05 --number 8 ${_level_data}/night.xml 10)
# Links come last: red and blue link (the sprite runs from blue's colour to
# red's) and settle 0.85 link lengths (72.25 pixels) apart; yellow, 90 pixels
# away, stays alone.
vexo_levelstep_test(links 0
  "shape 0 Character 0 391.87[0-9]* 360\nshape 1 Character 2 464.12[0-9]* 360\nshape 2 Character 1 554 360\nhud 0 0.0 - -\ndecor 4 4\nlink 0 1 FF4DD2F8 FF1DFF10\n$"
  "^$" FALSE ${_level_data}/links.xml 90)
# The same level drawn after 90 frames: between the candies (their bodies
# hide the link's ends) the link shows its middle third, a blend of blue's
# link colour (4D D2 F8) and red's (1D FF 10). Needs an X display.
add_test(NAME levelstep.shot
         COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:levelstep>
                 "-DARGS=${_level_data}/links.xml;90;90:shot:${CMAKE_CURRENT_BINARY_DIR}/levelstep_links.ppm"
                 -DSHOT=${CMAKE_CURRENT_BINARY_DIR}/levelstep_links.ppm "-DCOLOUR=3[0-9a-f]e[89a-f][6-9a-f][0-9a-f]"
                 -P ${CMAKE_CURRENT_LIST_DIR}/levelstep_shot_check.cmake)
set_tests_properties(levelstep.shot PROPERTIES TIMEOUT 120)
vexo_levelstep_test(bad_step 2 "" "^usage: levelstep " FALSE ${_levels}/level1.xml 1 2:shot:x.ppm)
# Errors: the reader's texts on stderr, status 1; usage: status 2.
vexo_levelstep_test(no_layers 1 "" "^levelstep: LevelLoader::LevelLoader: Layers not found\n$" FALSE
  ${_level_data}/no_layers.xml 1)
vexo_levelstep_test(no_weight 1 "" "^levelstep: LevelLoader::ReadCannons: Weight is not defined for cannon BigCannon\n$" FALSE
  ${_level_data}/no_weight.xml 1)
vexo_levelstep_test(missing 1 "" "^levelstep: Cannot open .*none.xml\n$" FALSE ${_level_data}/none.xml 1)
vexo_levelstep_test(usage 2 "" "^usage: levelstep " FALSE ${_levels}/level1.xml many)
# A level without cannons cannot hold the idle timer back however many shapes
# it asks for: no move left, lost 3.5 s after the attachment.
vexo_levelstep_test(no_cannon 0 "\n211 sound LevelLost\n211 lose 2\n33[0-9] finished 0 0 0\n" "^$" FALSE
  ${_level_data}/no_cannon.xml 400)
# Hostile level files, made from tests/data/levels/hostile.xml.in: refused
# with the reason, the item and the value. SHAPES: the Shapes layer's items
# (two candies and the asset given, or COUNT candies); PROPERTIES: the
# level's properties.
function(vexo_levelstep_hostile name shapes properties error)
  set(SHAPES "${shapes}")
  set(PROPERTIES "${properties}")
  configure_file(${_level_data}/hostile.xml.in ${CMAKE_CURRENT_BINARY_DIR}/levelstep_hostile/${name}.xml @ONLY)
  vexo_levelstep_test(hostile_${name} 1 "" "${error}" FALSE
    ${CMAKE_CURRENT_BINARY_DIR}/levelstep_hostile/${name}.xml 120)
endfunction()
function(_vexo_candy out name x asset)
  set(${out} "<Item Name=\"${name}\"><Position><X>${x}</X><Y>650</Y></Position><asset_name>${asset}</asset_name><CustomProperties/></Item>" PARENT_SCOPE)
endfunction()
_vexo_candy(_a a 300 level/items/candy/Normal/0)
_vexo_candy(_b b 600 level/items/candy/Normal/1)
foreach(_case "normal_99|level/items/candy/Normal/99|Unknown colour 99 of item \"bad\": \"level/items/candy/Normal/99\""
              "starred_99|level/items/candy/Starred/99|Unknown colour 99 of item \"bad\": \"level/items/candy/Starred/99\""
              "lightning_77|level/items/candy/LightningPowerup/77|Unknown colour 77 of item \"bad\": \"level/items/candy/LightningPowerup/77\""
              "normal_minus_1|level/items/candy/Normal/-1|Bad asset_name of item \"bad\": \"level/items/candy/Normal/-1\"")
  string(REPLACE "|" ";" _fields "${_case}")
  list(GET _fields 0 _name)
  list(GET _fields 1 _asset)
  list(GET _fields 2 _reason)
  _vexo_candy(_bad bad 450 ${_asset})
  vexo_levelstep_hostile(${_name} "${_a}${_b}${_bad}" "" "^levelstep: LevelLoader::ReadShapes: ${_reason}\n$")
endforeach()
foreach(_case "int_junk|maxShapeCount|1e9|Bad number"
              "int_overflow|maxShapeCount|99999999999|Number out of range"
              "goal_negative|starCountGoal|-3|Negative number"
              "score_junk|starScore|12abc|Bad number"
              "time_junk|starTime|6s|Bad number")
  string(REPLACE "|" ";" _fields "${_case}")
  list(GET _fields 0 _name)
  list(GET _fields 1 _property)
  list(GET _fields 2 _value)
  list(GET _fields 3 _reason)
  vexo_levelstep_hostile(${_name} "${_a}${_b}" "<Property Name=\"${_property}\"><string>${_value}</string></Property>"
    "^levelstep: ValueReader::ReadNumber: ${_reason} in ${_property}: \"${_value}\"\n$")
endforeach()
# More shapes than a level may place: refused before any is made (800 of
# them took 44 s of work for 120 frames; 2,000 over 400 MB).
set(_many "")
foreach(_i RANGE 1 401)
  math(EXPR _x "12 + (${_i} % 40) * 23")
  _vexo_candy(_c c${_i} ${_x} level/items/candy/Normal/2)
  string(APPEND _many "${_c}\n")
endforeach()
vexo_levelstep_hostile(too_many_shapes "${_many}" ""
  "^levelstep: LevelLoader::ReadShapes: Too many shapes: 401 \\(at most 400\\)\n$")
vexo_levelstep_test(bad_pak 1 "" "^levelstep: " FALSE --pak ${_level_data}/no_layers.xml ${_levels}/level1.xml 1)
# Taps on a field without gravity: a birth, a combo of two, a lightning strike
# whose bolts land one after another, and a grant once the score passes 2500.
vexo_levelstep_test(taps 0
  "\n60 action 0 1 0 5 1\n60 score 250\n@@\n65 action 1 0 0 3 1\n65 score 525\n@@\n70 action 1 0 0 3 2\n70 score 1075\n@@\n75 sound LightningStrike\n@@\n9[0-9] action 0 0 1 4 1\n@@\n120 action 0 1 0 10 1\n120 score 1925\n@@\n125 action 0 1 0 10 1\n125 score 2675\n125 grant 132 550\n"
  "^$" TRUE --number 8 ${_level_data}/taps.xml 130 60:tap:132,70 65:tap:632,70 70:tap:132,190 75:tap:707,190 120:tap:132,310
  125:tap:132,430)
vexo_levelstep_test(bad_tap 2 "" "^usage: levelstep " FALSE ${_levels}/level1.xml 10 5:tap:1)
# One run shows the level at many frames: the state after each frame
# --states lists is the one a run ending there prints, before and after a
# tap's frame, on the field the taps empty (tools/levelstep/states_check.py).
add_test(NAME levelstep.states
         COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/states_check.py $<TARGET_FILE:levelstep> 8 ${_level_data}/taps.xml
                 0,1,59,60,61,75,100,125,130 60:tap:132,70 65:tap:632,70 70:tap:132,190 75:tap:707,190
                 120:tap:132,310 125:tap:132,430)
set_tests_properties(levelstep.states PROPERTIES TIMEOUT 120)
# A state after the last frame, an empty frame in the list, a list for --play.
foreach(_case "states_late|--states;1,11;${_levels}/level1.xml;10" "states_empty|--states;1,,2;${_levels}/level1.xml;10"
              "states_play|--states;1;--play;${_levels}/level1.xml")
  string(REPLACE "|" ";" _fields "${_case}")
  list(POP_FRONT _fields _name)
  vexo_levelstep_test(${_name} 2 "" "^usage: levelstep " FALSE ${_fields})
endforeach()
# The level in a window, ending by itself after 30 frames; --play takes no
# frame count or steps.
add_test(NAME levelstep.play
         COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:levelstep> -DLEVEL=${_level_data}/taps.xml
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/levelstep_play
                 -P ${CMAKE_CURRENT_LIST_DIR}/levelstep_play_check.cmake)
set_tests_properties(levelstep.play PROPERTIES TIMEOUT 120)
vexo_levelstep_test(play_usage 2 "" "^usage: levelstep " FALSE --play ${_levels}/level1.xml 10)
# The former level 2 (a test field now): a tap on its power-up's purple group once the rows have settled
# sets off a lightning strike that runs along the links through the rows
# (and the candies the cannons threw meanwhile). Played as level 8, which
# has no tutorial, so that no hint holds the field or the tap.
vexo_levelstep_test(level2_lightning 0
  "\n130 sound LightningStrike\n@@\n1[4-9][0-9] action 1 2 1 1[0-9] 1\n" "^$" TRUE
  --number 8 ${_level_data}/level2_lightning.xml 200 130:tap:513,94)
# A level played in a window prints each event line as it happens: the idle
# timer's loss reaches a file while the game still runs.
add_test(NAME levelstep.play_flush
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/levelstep_play_flush.sh $<TARGET_FILE:levelstep>
                 ${_level_data}/stuck.xml ${CMAKE_CURRENT_BINARY_DIR}/levelstep_play_flush)
set_tests_properties(levelstep.play_flush PROPERTIES TIMEOUT 150)
