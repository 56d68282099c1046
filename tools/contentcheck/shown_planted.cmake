# What the player is shown, planted alone in a copy of the package: content
# that loads and plays, where a screen or a window draws something nobody
# sees or leaves the player without a way on. `all` must name each with its
# file, its line and its cause (the screens check measures every screen and
# window at rest, tools/contentcheck/contentcheck_shown.cpp).
# (vexo_content_planted is defined by contentcheck.cmake, read before this file.)

# The only way on hidden: the main menu's Play button given Visibility
# false (the walk presses one button fewer, and the menu leads nowhere).
vexo_content_planted(shown_way_on_hidden all
  [=[data/mainmenu/mainmenu\.scene:[0-9]+: Sprite "PlayButton", the node of data/mainmenu/mainmenu\.controls:[0-9]+: Button "PlayButton", is hidden \(Visibility false\) on data/flow/tibbolumo\.flow:[0-9]+: Entry "MainMenu": it leads to data/flow/tibbolumo\.flow:[0-9]+: Exit "Game" \(to "LevelSelect"\), and no control the player sees and can press does: the player has no way on to LevelSelect]=]
  [=[-DEDIT=data/mainmenu/mainmenu.scene|Frame="play" Position="512 350"|Frame="play" Position="512 350" Visibility="false"]=])

# Beyond the screen's edge: the menu's rising buttons brought to rest 200
# pixels low by their show animation; a tutorial's phrase of 1,190
# characters, whose bubble is taller than the screen; a win label of 74
# characters (the second of the four the game picks from).
vexo_content_planted(shown_controls_below_screen all
  [=[data/mainmenu/mainmenu\.scene:[0-9]+: Sprite "SoundButton" \(the node of the control "SoundButton"\) is drawn at \([0-9]+, -[0-9]+\) to \([0-9]+, -[0-9]+\) after its animations \(data/mainmenu/rise\.anim\) on MainMenu, past the edge of the screen \(0, 0\) to \(1024, 768\): the player cannot see all of it, nor press it there]=]
  [=[-DEDIT=data/mainmenu/rise.anim|<LerpValue Property="Position" To="LayoutedPos" Duration="0.4"|<LerpValue Property="Position" To="LayoutedPos - [0 200]" Duration="0.4"]=])
vexo_content_planted(shown_hint_taller_than_screen all
  [=[data/tutorials/1\.tutorial:[0-9]+: <Hint> TextId "Tutorial/Links" \(data/strings/en\.strings:[0-9]+\): its bubble \(data/tutorials/hint_link\.scene\) is [0-9]+ x [0-9]+ with the phrase, taller than the screen \(1024 x 768 on Game\): it runs off the screen wherever it stands]=]
  "-DEDIT=data/strings/en.strings|<Phrase Name=\"Links\" Value=\"|<Phrase Name=\"Links\" Value=\"Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. Links are drawn. ")
vexo_content_planted(shown_win_label_wider_than_screen all
  [=[data/screens/game_default\.scene:[0-9]+: Text "WinLabel" with the phrase "win_label2" \(data/strings/en\.strings:[0-9]+\) is drawn at \(-[0-9]+, [0-9]+\) to \([0-9]+, [0-9]+\) on Game after level 1 won \(its goal reached\) with the window FinishWindow, past the edge of the screen \(0, 0\) to \(1024, 768\): the player cannot read all of it]=]
  [=[-DEDIT=data/strings/en.strings|Value="Sweet!"|Value="Sweet! You linked every candy and popped every group: a sweet win, hooray!"]=])

# Drawn as nothing: the windows' picture saved with alpha 0 everywhere
# (panels, buttons and stars gone); the menu's title given Opacity 0.
vexo_content_planted(shown_windows_picture_clear all
  [=[data/windows/windows\.png: every pixel is clear \(alpha 0\): the frames of data/windows/windows\.atlas drawn from it \(.*"panel".*"star".*\) show nothing]=]
  "-DBYTES=data/windows/windows.png|clear")
vexo_content_planted(shown_title_clear all
  [=[data/mainmenu/mainmenu\.scene:[0-9]+: Text "TibboTitle" is visible and drawn clear on MainMenu \(its Opacity 0, as its file gives it\): the text is drawn as nothing, and nothing brings it in]=]
  [=[-DEDIT=data/mainmenu/mainmenu.scene|Scale="2.4 2.4" Color="1 0.85 0.3"|Scale="2.4 2.4" Color="1 0.85 0.3" Opacity="0"]=])

# Behind an opaque picture: the menu's title at Z 6 behind the background
# (Z 5), and particles there too.
vexo_content_planted(shown_title_behind_background all
  [=[data/mainmenu/mainmenu\.scene:[0-9]+: Text "TibboTitle" \(Z 6\) lies behind data/mainmenu/mainmenu\.scene:[0-9]+: Sprite "Background" \(Z 5\), an opaque picture over the whole of it on MainMenu \(a larger Z lies further back\): the text is never seen]=]
  [=[-DEDIT=data/mainmenu/mainmenu.scene|Scale="2.4 2.4" Color="1 0.85 0.3"|Scale="2.4 2.4" Color="1 0.85 0.3" Z="6"]=])
vexo_content_planted(shown_particles_behind_background all
  [=[data/mainmenu/mainmenu\.scene:[0-9]+: MPEmitter "Sparkle" \(Z 6\) lies behind data/mainmenu/mainmenu\.scene:[0-9]+: Sprite "Background" \(Z 5\), an opaque picture over the whole of it .*: the particles are never seen]=]
  [=[-DEDIT=data/mainmenu/mainmenu.scene|<Sprite Name="PlayButton"|<MPEmitter Name="Sparkle" Src="data/game/fx.ptc" Emitter="fx_main_bg" StartOnLoad="true" Loop="true" Position="512 384" Z="6"/><Sprite Name="PlayButton"]=])

# The lessons' layer listed first on the game screen: the hints are drawn
# under the field, and level 1 waits on a lesson nobody sees.
vexo_content_planted(shown_lessons_under_field all
  [=[data/screens/game\.screen:[0-9]+: Layer "Tutorial" is listed before Layer "GameField" \(layers are drawn in the order listed, the first at the bottom\): the lessons are drawn under the level's field]=]
  [=[-DEDIT=data/screens/game.screen|<Layer Name="Background" Scene="data/screens/game_background.scene"/>{ANY}<Layer Name="GameField" Scene="data/screens/game_field.scene" Camera="GameFieldCamera"/>{ANY}<Layer Name="Default"/>{ANY}<Layer Name="Tutorial" Scene="data/screens/game_tutorial.scene"/>|<Layer Name="Tutorial" Scene="data/screens/game_tutorial.scene"/><Layer Name="Background" Scene="data/screens/game_background.scene"/><Layer Name="GameField" Scene="data/screens/game_field.scene" Camera="GameFieldCamera"/><Layer Name="Default"/>]=])

# An animation's node path to a node its scene lacks: the sound button's
# panel misspelt, so that it never opens.
vexo_content_planted(shown_animation_child_missing all
  [=[data/mainmenu/mainmenu\.scene:[0-9]+: Child "#parent#\|SoundVolum" leads to no node from data/mainmenu/mainmenu\.scene:[0-9]+: Sprite "SoundButton" when an animation of it starts \(after SoundButton pressed on data/flow/tibbolumo\.flow:[0-9]+: Entry "MainMenu"\): (data/mainmenu/mainmenu\.scene: )?Node "Default" has no child "SoundVolum", and the game makes no animation there: nothing of it is seen]=]
  [=[-DEDIT=data/mainmenu/mainmenu.scene|SoundVolume" Property="Visibility" Value="true"|SoundVolum" Property="Visibility" Value="true"]=])

# A phrase's key given as the text itself.
vexo_content_planted(shown_key_as_text all
  [=[data/mainmenu/mainmenu\.scene:[0-9]+: Text "TopLabel": Text "Menu/TopLabel" is the key of a phrase \(data/strings/en\.strings:[0-9]+\): the player reads the key as it stands, where TextId="Menu/TopLabel" shows the phrase]=]
  [=[-DEDIT=data/mainmenu/mainmenu.scene|TextId="Menu/TopLabel"|Text="Menu/TopLabel"]=])

# Correct edits, which pass: the windows' atlas picture (960 x 408) on a
# clear canvas of 1024 x 1024 with its frames where they were (the rows
# below them clear: a frame read from the wrong end of the picture would
# be), and saved at twice its size with the atlas's Scale 2. Every frame
# still shows what it showed.
set(_shown_passes [=[screens: [0-9]+ screens of the flow built .*[1-9][0-9]* levels won or lost and their windows used]=])
vexo_content_planted(shown_correct_atlas_canvas all "${_shown_passes}" -DSTATUS=0
  "-DBYTES=data/windows/windows.png|canvas|1024|1024")
vexo_content_planted(shown_correct_atlas_scale_2 all "${_shown_passes}" -DSTATUS=0
  "-DBYTES=data/windows/windows.png|scale|2"
  [=[-DEDIT=data/windows/windows.atlas|TextureSrc="data/windows/windows"|TextureSrc="data/windows/windows" Scale="2"]=])
