# Mistakes a content author makes that the check must name at their own file
# and line with their true cause (never only where the game stops on them,
# elsewhere), planted alone in a copy of the package and checked with `all`;
# and correct edits that must pass. (vexo_content_planted is defined by
# contentcheck.cmake, read before this file.)

# A lesson the tutorial never comes to: the tap hint waits for a monster to
# be collected, which the lesson after it teaches, so the player never meets
# the two lessons after it.
vexo_content_planted(named_hint_passed_over all
  [=[data/tutorials/1\.tutorial:[0-9]+: <Hint>: the hint never shows on level 1 \(data/levels/level1\.xml\), nor the 1 hint after it: the tutorial stays at the hint of line [0-9]+ \(shown: its HideAction "CollectMonster" never comes\)]=]
  [=[-DEDIT=data/tutorials/1.tutorial|<HideAction Value="CollectShapes"/>|<HideAction Value="CollectMonster"/>]=]
  [=[-DONCE=^data/tutorials/1\.tutorial:]=])

# A correct edit which every check but "fresh" must take: the windows' atlas
# picture on a 4096 x 4096 canvas with its frames where they were (the game
# shows it as before; each picture is decoded once a run, however many
# screens the check builds).
set(_named_checks "levels,sounds,strings,pictures,flow,load,values,references,readers,screens,play,listen,members")
set(_named_passes [=[members: each of the [0-9]+ members of the package read by a check]=])
vexo_content_planted(correct_atlas_canvas_4096 ${_named_checks} "${_named_passes}" -DSTATUS=0
  "-DBYTES=data/windows/windows.png|canvas|4096|4096")
