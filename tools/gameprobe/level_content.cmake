# Checks of the demo levels' content that follow the field in play.
#
# gameprobe.field_rest.LEVEL.SEED.WxH: the level started and left untouched
# at that client size and seed, a "state" every 30 frames for 25 seconds
# after a second's wait; gameprobe_restcheck fails unless the field comes to
# rest once no shape comes or goes any more (the cannons have stopped): from
# five seconds after the last shape came (10 states), the mean x of the
# moving shapes swings by at most 6 pixels and no shape moves more than 8
# pixels between two states (a pile that slides along the floor moves its
# mean x by a hundred pixels and more, some 17 pixels between two states).
# The frames are the probe's own, of exactly 1/60 s, so a count of them is
# game time on any machine. Level 1 is the level with cannons that fill the
# field up; the seeds and sizes are those a pile once slid at.
add_executable(gameprobe_restcheck ${CMAKE_CURRENT_LIST_DIR}/gameprobe_restcheck.cpp)
target_link_libraries(gameprobe_restcheck PRIVATE gameprobe_states)
function(vexo_gameprobe_rest_test level seed width height)
  set(_steps wait:level frames:60 state)
  foreach(_sample RANGE 1 50)
    list(APPEND _steps frames:30 state)
  endforeach()
  set(_name gameprobe.field_rest.${level}.${seed}.${width}x${height})
  add_test(NAME ${_name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe>
                   "-DARGS=--seed;${seed};--level;${level};--size;${width}x${height};${_steps}"
                   -DCHECK=$<TARGET_FILE:gameprobe_restcheck> -DWIDTH=${width} -DHEIGHT=${height}
                   "-DCHECK_ARGS=10;6;8"
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/field_rest_${level}_${seed}_${width}x${height}
                   -P ${CMAKE_CURRENT_LIST_DIR}/gameprobe_field_check.cmake)
  set_tests_properties(${_name} PROPERTIES TIMEOUT 300)
endfunction()
vexo_gameprobe_rest_test(1 31 1280 1024)
vexo_gameprobe_rest_test(1 47 1024 768)
vexo_gameprobe_rest_test(1 8088 1280 1024)

# gameprobe.hint_arrows.LEVEL.WxH of the levels whose tutorials introduce an
# element of the game: the bubbled candy of level 3, the ice of level 4, the
# monsters of level 5 that hang under its gravity point, the nest under its
# lid and the rock of level 6, and the lid whose pair alone can collect its
# monster on level 7. Each shows a hint before the first tap, once the
# level's title has gone and what it points at has come to rest (after
# frame 150), held for six seconds at most: the states after the first two
# (frames 18 and 90), half a second apart up to frame 360, come before the
# first tap and show it with its arrow on what it names. The hints of levels
# 6 and 7 light a group; on level 6 the first tap brings the rock's hint,
# whose arrow and ring of light are on the rock.
foreach(_size "1024;768" "1280;1024")
  foreach(_level 3 4 5)
    vexo_gameprobe_hint_test(${_level} ${_size} 2 9)
  endforeach()
  vexo_gameprobe_hint_test(6 ${_size} 6 9)
  vexo_gameprobe_hint_test(7 ${_size} 5 9)
endforeach()
