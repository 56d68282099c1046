# tutorialprobe ROOT NAME STEP...: a tutorial file driven step by step over
# a level without shapes, its position printed after every step
# (tools/tutorialprobe/tutorialprobe.cpp).
add_executable(tutorialprobe ${CMAKE_CURRENT_LIST_DIR}/tutorialprobe.cpp)
target_link_libraries(tutorialprobe PRIVATE tibbolumo_game vexo_test_support)
add_dependencies(tutorialprobe content_package)

set(_probe_root ${PROJECT_SOURCE_DIR}/tests/data/tutorials/root)
set(_probe_expected ${PROJECT_SOURCE_DIR}/tests/data/tutorials)
# tutorialprobe.NAME: see tools/tutorialprobe/tutorialprobe_check.cmake;
# EXPECTED names a file of tests/data/tutorials (or is empty).
function(vexo_tutorialprobe_test name status expected error)
  if(expected)
    set(expected ${_probe_expected}/${expected})
  endif()
  add_test(NAME tutorialprobe.${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:tutorialprobe> "-DARGS=${ARGN}" -DSTATUS=${status}
                   -DEXPECTED=${expected} "-DERROR=${error}" -DHOME_DIR=${CMAKE_CURRENT_BINARY_DIR}/tutorialprobe_home/${name}
                   -P ${CMAKE_CURRENT_LIST_DIR}/tutorialprobe_check.cmake)
  set_tests_properties(tutorialprobe.${name} PROPERTIES TIMEOUT 120)
endfunction()

# A tutorial of the test folder through every step and every state of a
# hint: the fade-in at the start; a tap and an action while the hint is
# read (for a second and a half at least once it has sprung open), held and
# closing nothing; once read, a tap outside its touch area withheld, one
# inside it passed, one on its bubble hiding it without moving on; removed
# shapes after its minimum time moving on; a hint shown by a named event,
# the monster collected while it is read closing nothing, once it has been
# read closing it and showing the next with the same action; the screen's
# resume while that one is read leaving it; named events, the win and the
# end.
vexo_tutorialprobe_test(steps 0 steps.out "" ${_probe_root} probe
  start wait:0.25 wait:0.25 tap:5,5 act:3,0,1,0,0 wait:2 tap:5,5 tap:600,600 tap:200,200 act:3,0,1,0,0
  event:Open wait:0.5 act:6,1,2,1,0 wait:2 act:6,1,2,1,0 wait:0.75 resume wait:2.5 event:Go wait:2 event:Go
  wait:2.5 win wait:2 act:1,0,0,0,0 act:0,0,0,0,0)
# The game's own tutorials load and run. The probe's level has no shapes,
# so a hint that points at one never comes: its bubble waits unseen and lets
# every tap through ("passed": a lesson holds the field only while it is
# read), and since the player has not read it, and what it teaches is not
# about to come (it waits for its object), no tap and no action closes it;
# a life time alone moves on. Level 1: a tap at once, groups taken and a monster born leave its first
# hint current until its six seconds are over; the tap hint that follows
# waits for what it points at, for ever; the word at the win never comes
# before it.
vexo_tutorialprobe_test(game1 0 game1.out "" ${_probe_root} 1 start wait:1 tap:500,500 wait:3 act:3,0,0,0,0 wait:1
  act:2,0,0,0,0 wait:4 act:5,0,0,1,0 wait:1 act:2,0,0,0,0 wait:4 act:2,0,0,0,0 win)
# Level 2: taps while the monster hint waits unseen do not skip it; it is
# current for its 6.5 s, then the lightning bomb's hint cross-fades in.
vexo_tutorialprobe_test(game2 0 game2.out "" ${_probe_root} 2 start tap:500,500 wait:3 tap:500,500 wait:2.5
  tap:500,500 act:5,0,2,1,0 wait:1.5 act:2,1,2,0,0 act:2,0,0,0,0 wait:5)
# A hint that teaches an action waits for it however long the player waits:
# level 1's tap hint is still current after a minute, and a group taken
# while its bubble has nothing to point at does not close it.
vexo_tutorialprobe_test(game1_patient 0 game1_patient.out "" ${_probe_root} 1 start wait:60 tap:500,500 wait:1
  act:3,0,0,0,0)
# Level 2's big group's hint stays a minute without a tap, and groups taken
# and a monster born while it waits unseen do not close it: the hint on
# collecting a monster never shows before it.
vexo_tutorialprobe_test(game2_patient 0 game2_patient.out "" ${_probe_root} 2 start wait:60 act:2,0,0,0,0 wait:60
  act:3,0,1,0,0 wait:1 act:5,0,2,1,0)
# The order of the game's hints does not hang on the player's pace: a player
# who taps at once and one who waits long between actions meet the same hints
# in the same order (tools/tutorialprobe/tutorialprobe_order_check.cmake). On
# the probe's level the hints that point at something never come, so taps at
# once skip none of them: both players meet the hints that life times move
# on to (level 1: its link and tap hints, whose tap hint waits for what it
# points at; level 2: the monster, bomb and big group's hints).
function(vexo_tutorialprobe_order_test name order fast slow)
  add_test(NAME tutorialprobe.${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:tutorialprobe> -DROOT=${_probe_root} -DNAME=${ARGN}
                   "-DFAST=${fast}" "-DSLOW=${slow}" "-DORDER=${order}"
                   -DHOME_DIR=${CMAKE_CURRENT_BINARY_DIR}/tutorialprobe_home/${name}
                   -P ${CMAKE_CURRENT_LIST_DIR}/tutorialprobe_order_check.cmake)
  set_tests_properties(tutorialprobe.${name} PROPERTIES TIMEOUT 120)
endfunction()
vexo_tutorialprobe_order_test(order1 "0 1"
  "start;tap:500,500;tap:500,500;act:5,0,0,1,0;wait:3.5;act:2,0,0,0,0;wait:5;win"
  "start;wait:2;wait:20;act:3,0,0,0,0;wait:20;act:5,0,0,1,0;wait:20;act:2,0,0,0,0;wait:20;win" 1)
vexo_tutorialprobe_order_test(order2 "0 1 2"
  "start;tap:500,500;tap:500,500;act:2,0,0,0,0;act:5,0,2,1,0;wait:1.5;act:2,1,2,0,0;act:2,0,0,0,0;wait:3;act:2,0,0,0,0;wait:5;wait:5;wait:5"
  "start;wait:2;wait:6;wait:20;act:2,0,0,0,0;wait:20;act:5,0,2,1,0;wait:20;act:2,1,2,0,0;wait:20;act:2,0,0,0,0;wait:20;act:2,0,0,0,0"
  2)
# Level 6: the nest's hint, then the rock's, at any pace: taps at once skip
# neither, and a player who waits sees each for its life time (the rock's
# from 6 s on, looked at a second later). Level 7: its one hint on the lid,
# however the player goes.
vexo_tutorialprobe_order_test(order6 "0 1"
  "start;tap:500,500;tap:500,500;act:2,0,0,0,0;wait:5;wait:5;wait:5"
  "start;wait:2;wait:5;wait:20;act:2,0,0,0,0;wait:20"
  6)
vexo_tutorialprobe_order_test(order7 "0"
  "start;tap:500,500;act:2,0,0,0,0"
  "start;wait:2;wait:20;act:2,0,0,0,0;wait:20"
  7)
# The first lightning bomb: loaded with the action that made it (its first
# report), its hint shows with that action, before the next tap; it takes no
# tap. On the probe's level it has no bomb to point at: it waits unseen, and
# the actions two seconds after it showed leave it current.
vexo_tutorialprobe_test(bomb 0 bomb.out "" ${_probe_root} bomb act:5,0,0,0,0 wait:1 tap:500,500 wait:0.5
  tap:500,500 act:2,0,0,0,0 wait:1 act:2,0,0,0,0 tap:500,500)
# The tutorial shows its hint with any report, also at a win: the level
# does not offer the bomb's hint after an action that won it (the
# LevelTaps tests).
vexo_tutorialprobe_test(bomb_win 0 bomb_win.out "" ${_probe_root} bomb win wait:2)
# A lesson that holds the field and closes only by the act it holds back,
# with no life time, cannot hold it for ever: it holds taps while it is
# read, and once it has been read every tap passes, a minute later too, and
# the act it waited for closes it.
vexo_tutorialprobe_test(hold_ends 0 holdall.out "" ${_probe_root} holdall start wait:1 tap:600,600 wait:2
  tap:600,600 wait:60 tap:600,600 act:2,0,0,0,0)
# No file: no tutorial.
vexo_tutorialprobe_test(none 0 none.out "" ${_probe_root} absent start)
# Errors: a hint scene that cannot be read; steps that do not read.
vexo_tutorialprobe_test(bad_scene 1 ""
  "^tutorialprobe: vexo::lib3d::node::CreateFromResource: error parsing resource\n$" ${_probe_root} bad start)
vexo_tutorialprobe_test(bad_touch 1 ""
  "^tutorialprobe: TutorialLoader::CheckHints: data/tutorials/badtouch\\.tutorial:[0-9]+: <Hint>: TouchBoundsNode \"Nope\" is no node of data/tutorials/probe_a\\.scene \\(allowed: Frame, Touch\\)\n$" ${_probe_root} badtouch start)
vexo_tutorialprobe_test(usage 2 "" "^usage: tutorialprobe ROOT NAME STEP" ${_probe_root} probe wait:soon)
vexo_tutorialprobe_test(usage_args 2 "" "^usage: tutorialprobe " ${_probe_root})
