# Names the game's code looks up (sources/Game/Services/SceneNames.h) that the
# content lacks, each planted alone in a copy of the package: `all` names
# each once, on a line of its own that begins with the file that lacks it,
# with the class that looks it up and what the player loses, and the check
# ends by itself (the game and the check once ended by a signal on some of
# them, and passed over others in silence). (vexo_content_planted is defined
# by contentcheck.cmake, read before this file.)
#
# A node the completion screen needs renamed in its scene: the screen is
# refused at its scene file, not named only at the flow's line.
vexo_content_planted(lookups_required_node all
  [=[data/screens/complete\.scene: no node "AnimRoot", which GameCompleteScreen needs: without it ]=]
  [=[-DEDIT=data/screens/complete.scene|Name="AnimRoot"|Name="AnimRot"]=]
  [=[-DONCE=^data/screens/complete\.scene: no node "AnimRoot"]=])
# The level selection's scroll told to move a node its scenes lack: refused
# where the controls file names it (a drag once moved the scroll's own area
# under the finger until the game ended by a signal).
vexo_content_planted(lookups_scroll_target all
  [=[data/levelselect/levelselect\.controls:[0-9]+: <Target> of the control "scroll": "ScrollTarge" is no node of the scenes the controls are over]=]
  [=[-DEDIT=data/levelselect/levelselect.controls|<Target Value="ScrollTarget"/>|<Target Value="ScrollTarge"/>]=]
  [=[-DONCE=^data/levelselect/levelselect\.controls:[0-9]+: <Target>]=])
# Names the code goes without, each a loss to the player once passed over in
# silence: the level selection's notice on a locked level, a level button's
# star, the pause window's score a star asks for, the main menu's Info
# button; and a node of another kind than the code takes it for (the
# credits' column a plane).
vexo_content_planted(lookups_expected_notice all
  [=[data/levelselect/levelselect\.scene: no node "LockedNotice" \(a Text\), which LevelSelectScreen looks for: without it a click on a locked level never says which win opens it]=]
  [=[-DEDIT=data/levelselect/levelselect.scene|Name="LockedNotice"|Name="LockedNotic"]=]
  [=[-DONCE=^data/levelselect/levelselect\.scene: no node "LockedNotice"]=])
vexo_content_planted(lookups_expected_star all
  [=[data/levelselect/level_button\.scene: no node "Star1", which LevelButton looks for: without it ]=]
  [=[-DEDIT=data/levelselect/level_button.scene|<Sprite Name="Star1"|<Sprite Name="Star_1"]=]
  [=[-DONCE=^data/levelselect/level_button\.scene: no node "Star1"]=])
vexo_content_planted(lookups_expected_window_text all
  [=[data/screens/pause_window\.scene: no node "StarScore" \(a Text\), which PauseWindow looks for: without it ]=]
  [=[-DEDIT=data/screens/pause_window.scene|Name="StarScore"|Name="StarScores"]=]
  [=[-DONCE=^data/screens/pause_window\.scene: no node "StarScore"]=])
vexo_content_planted(lookups_expected_control all
  [=[data/mainmenu/mainmenu\.controls: no control "InfoButton" \(a Button\), which MainMenuScreen looks for: without it no way to the credits]=]
  [=[-DEDIT=data/mainmenu/mainmenu.controls|<Button Name="InfoButton" Node="InfoButton"/>|]=]
  [=[-DONCE=^data/mainmenu/mainmenu\.controls: no control "InfoButton"]=])
vexo_content_planted(lookups_node_of_another_kind all
  [=[data/screens/credits\.scene:[0-9]+: Plane "ScrollTarget" is no Void, which CreditsScreen needs: without it ]=]
  [=[-DEDIT=data/screens/credits.scene|<Void Name="ScrollTarget"|<Plane Name="ScrollTarget"]=]
  [=[-DONCE=^data/screens/credits\.scene:[0-9]+: Plane "ScrollTarget" is no Void]=])
# The heads-up display's score label renamed, and the level's start label
# made to stay for 140 s: the display is named at its scene, once, and the
# levels are played all the same (the start label is still named); the
# display's fault once stopped every level of the play.
vexo_content_planted(lookups_display_and_play all
  [=[data/screens/game_default\.scene: no node "ScoreLabel" \(a Text\), which GUIController needs: without it the score is never shown;data/screens/game_default\.scene:[0-9]+: Text "StartLabel": shows for more than 8\.0 s over the field]=]
  [=[-DEDIT=data/screens/game_default.scene|Name="ScoreLabel"|Name="ScoreLabels"]=]
  [=[-DBYTES=data/screens/game_default.scene|text|<Pause Duration="1.4"/>|<Pause Duration="140"/>]=]
  [=[-DONCE=^data/screens/game_default\.scene: no node "ScoreLabel"]=])
