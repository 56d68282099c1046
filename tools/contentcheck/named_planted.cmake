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
