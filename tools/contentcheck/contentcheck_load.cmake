# content.planted.load_*: a file the game cannot load, planted in a copy of
# the package: `contentcheck all` names the file at fault and what is wrong
# with it (tools/contentcheck/contentcheck_load.cpp). One case a line: the
# name, what the check must say, how the fault is planted.
# Sounds: decoded by the game's own decoders.
vexo_content_planted(load_noise_music all
  [=[data/music/main_theme\.mp3: no MPEG audio frames]=]
  "-DBYTES=data/music/main_theme.mp3|noise|100000")
vexo_content_planted(load_wave_without_channels all
  [=[data/sounds/group_removed\.wav: 0 channels]=]
  "-DBYTES=data/sounds/group_removed.wav|bytes|22|0000")
vexo_content_planted(load_wave_adpcm all
  [=[data/sounds/group_removed\.wav: format tag 2 \(ADPCM\): only integer PCM \(1\) plays]=]
  "-DBYTES=data/sounds/group_removed.wav|bytes|20|0200")
# A module whose third order entry names a pattern it lacks: the song plays
# two entries and starts over; the check plays the song through to find it.
vexo_content_planted(load_module_missing_pattern all
  [=[data/music/game_theme\.xm: order entry 2 names pattern 9, which the module lacks \(it has 4\): the song stops there and starts again at order entry 0]=]
  "-DBYTES=data/music/game_theme.xm|bytes|82|09")
# Pictures: decoded, and each atlas frame inside its picture.
vexo_content_planted(load_picture_cut all
  [=[data/windows/windows\.png: no PNG picture the game decodes: ]=]
  "-DBYTES=data/windows/windows.png|cut|3000")
vexo_content_planted(load_picture_corrupt all
  [=[data/windows/windows\.png: no PNG picture the game decodes: ]=]
  "-DBYTES=data/windows/windows.png|bytes|200|00112233445566778899")
vexo_content_planted(load_picture_other_format all
  [=[data/windows/windows\.png: a BMP picture, not PNG as its name says]=]
  "-DBYTES=data/windows/windows.png|bytes|0|424d")
vexo_content_planted(load_picture_too_small all
  [=[data/windows/windows\.png: [0-9]+ x [0-9]+ pixels, smaller than data/windows/windows\.atlas needs \([0-9]+ x [0-9]+\)]=]
  "-DCOPY=data/tutorials/fade.png|data/windows/windows.png")
vexo_content_planted(load_atlas_frame_outside all
  [=[data/windows/windows\.atlas:[0-9]+: Frame "pause": lies outside data/windows/windows\.png \([0-9]+ x [0-9]+ pixels\)]=]
  [=[-DEDIT=data/windows/windows.atlas|Rect="696 0 88 88"|Rect="4000 0 88 88"]=])
# Fonts: the face file named, not the font file that names it.
vexo_content_planted(load_font_face_corrupt all
  [=[data/fonts/DejaVuSans\.ttf: no font face the game reads \(FreeType: ]=]
  "-DBYTES=data/fonts/DejaVuSans.ttf|bytes|0|0102030405060708090a0b0c")
vexo_content_planted(load_font_negative_size all
  [=[data/fonts/credits\.font:[0-9]+: Size "-32" is no font size .*: the game refuses the font]=]
  [=[-DEDIT=data/fonts/credits.font|Size="28"|Size="-32"]=])
# Particles, scenes, animations.
vexo_content_planted(load_particles_junk all
  [=[data/game/fx\.ptc: no particle file the game reads: ]=]
  "-DBYTES=data/game/fx.ptc|bytes|0|6e6f7420612070617274696c6573")
vexo_content_planted(load_scene_unknown_attribute all
  [=[data/screens/pause_window\.scene: the game refuses the scene: ]=]
  [=[-DEDIT=data/screens/pause_window.scene|Frame="star"|Fram="star"]=])
vexo_content_planted(load_animation_duration all
  [=[data/shapes/bomb\.anim: the game refuses the animations: ]=]
  [=[-DEDIT=data/shapes/bomb.anim|Duration="0.4"|Duration="abc"]=])
# A language folder's strings file without a phrase of the plain one.
vexo_content_planted(load_language_phrase_missing all
  [=[de/data/strings/en\.strings: the phrase "Finish/Goal" of data/strings/en\.strings:[0-9]+ is missing: the game shows "--- Not Found ---" in the language de]=]
  "-DCOPY=data/strings/en.strings|de/data/strings/en.strings"
  [=[-DEDIT=de/data/strings/en.strings|<Phrase Name="Goal" Value="Goal"/>|]=])
# A phrase in characters its font lacks: the phrase's line, the character,
# the face file that lacks it and the text that shows it.
vexo_content_planted(load_glyph_missing all
  [=[data/strings/en\.strings:[0-9]+: the phrase "Finish/Title" holds ".*" \(U\+6F22\), which data/fonts/DejaVuSans[A-Za-z]*\.ttf lacks: it shows as a box \(the font data/fonts/title\.font of data/screens/finish_window\.scene:[0-9]+ Text "Title"\)]=]
  [=[-DEDIT=data/strings/en.strings|Value="Level complete!"|Value="Level complete! 漢"]=])
# The physics world and a camera, refused as the game refuses them.
vexo_content_planted(load_world_refused all
  [=[data/main\.world: the game refuses the physics world: ]=]
  [=[-DEDIT=data/main.world|<Friction Value="0.2"/>|<Friction Value="abc"/>]=])
vexo_content_planted(load_camera_refused all
  [=[data/screens/menu\.camera:[0-9]+: <CameraParallel>: attribute Widht="1024" is not taken]=]
  [=[-DEDIT=data/screens/menu.camera|Width="1024"|Widht="1024"]=])
# A window's controls file read over the window's scene: a control whose node
# the scene lacks, and an element the game does not read.
vexo_content_planted(load_controls_node_missing all
  [=[data/screens/finish_window\.controls: the game refuses the controls of data/screens/game\.screen:[0-9]+ ExternalWindow "FinishWindow": Failed to find node "ContinueButon" for control "ContinueButton"]=]
  [=[-DEDIT=data/screens/finish_window.controls|Node="ContinueButton"|Node="ContinueButon"]=])
vexo_content_planted(load_controls_unknown_element all
  [=[data/screens/pause_window\.controls: the game refuses the controls of data/screens/game\.screen:[0-9]+ ExternalWindow "PauseWindow"]=]
  [=[-DEDIT=data/screens/pause_window.controls|<Button |<Buton ]=])
# A phrase the code shows, in a character no face of the package has.
vexo_content_planted(load_glyph_in_no_face all
  [=[data/strings/en\.strings:[0-9]+: the phrase "Menu/SharingNotAvailable" holds ".*" \(U\+6F22\), which no font face of the package has \(data/fonts/DejaVuSans\.ttf, data/fonts/DejaVuSansMono\.ttf\): it shows as a box]=]
  [=[-DEDIT=data/strings/en.strings|Value="Sharing is not available|Value="Sharing 漢 is not available]=])
# A screen file with an attribute the game does not read.
vexo_content_planted(load_screen_unknown_attribute all
  [=[data/screens/game\.screen:[0-9]+: <ExternalWindow>: attribute Scen="data/screens/finish_window\.scene" is not taken]=]
  [=[-DEDIT=data/screens/game.screen|Name="FinishWindow" Scene=|Name="FinishWindow" Scen=]=])
