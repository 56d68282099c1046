# gameprobe.balance.LEVEL.PLAYER: the catalogue's levels played by the
# probe's players over seeds 1 to 10 each (tools/gameprobe/
# balance_check.cmake), one check per level and player so that they run side
# by side. Frames are of exactly 1/60 s: the runs count game time, not the
# machine's. What makes a level worth playing:
#   random (a random candy every 30 frames): at most 1.0 star on average on
#       levels 2 to 7, and at most half of its runs won on levels 4 to 7;
#   greedy (the largest group every 30 frames): every run won and at least
#       2.0 stars on average on every level.
function(vexo_balance_test level player)
  add_test(NAME gameprobe.balance.${level}.${player}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe> -DLEVEL=${level} -DPLAYER=${player} -DSEEDS=10
                   ${ARGN} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/balance_${level}_${player}
                   -P ${CMAKE_CURRENT_LIST_DIR}/balance_check.cmake)
  set_tests_properties(gameprobe.balance.${level}.${player} PROPERTIES TIMEOUT 900 LABELS balance)
endfunction()

foreach(_level 1 2 3 4 5 6 7)
  vexo_balance_test(${_level} greedy -DMIN_WINS=10 -DMIN_STARS=2.0)
endforeach()
vexo_balance_test(1 random)
foreach(_level 2 3)
  vexo_balance_test(${_level} random -DMAX_STARS=1.0)
endforeach()
foreach(_level 4 5 6 7)
  vexo_balance_test(${_level} random -DMAX_STARS=1.0 -DMAX_WINS=5)
endforeach()
