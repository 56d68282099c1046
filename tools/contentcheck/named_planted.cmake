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

# The goal lesson made to keep every tap from the field with no life time:
# only a tap on the field closes it. The game holds the field only while it
# is read; the check names it at its line, once (and no lesson after it is
# lost: the level plays on).
vexo_content_planted(named_hint_holds_its_act play
  [=[data/tutorials/1\.tutorial:4[0-9]: <Hint>[^:]*: DisableGameActions "true" keeps every tap from the field while the hint is current, and only a tap on the field closes it \(HideAction "CollectShapes"\), with no LifeTime: by its words it holds level 1 \(data/levels/level1\.xml\) for ever]=]
  [=[-DEDIT=data/tutorials/1.tutorial|TextId="Tutorial/Goal"|TextId="Tutorial/Goal" DisableGameActions="true"]=]
  [=[-DONCE=^data/tutorials/1\.tutorial:]=])

# Sounds that play wrong: a constant offset and nothing else, a header's
# rate with a digit lost (2205 Hz for 22050: ten times long and low), 8-bit
# samples written signed (not "made louder than full scale"), and the win's
# effect pointed at the main theme (69 s of it after every win).
vexo_content_planted(named_sound_offset_only all
  [=[data/sounds/group_removed\.wav: no sound in it: its samples hold still at -8 dB of full scale \(a constant offset\) over its 0\.25 s]=]
  "-DBYTES=data/sounds/group_removed.wav|wave|offset|0.4")
vexo_content_planted(named_sound_rate_digit_lost all
  [=[data/sounds/group_removed\.wav: its header says 2205 Hz \(22050 Hz with a digit lost\?\), below any rate sound is saved at \(allowed: 8000 Hz or more\): the game plays its samples at that rate, 2\.50 s long]=]
  "-DBYTES=data/sounds/group_removed.wav|bytes|24|9d080000")
vexo_content_planted(named_sound_signed_8bit all
  [=[data/sounds/group_removed\.wav: 8-bit samples written signed: a WAVE file's 8-bit samples are unsigned \(silence is 128\)]=]
  "-DBYTES=data/sounds/group_removed.wav|wave|signed8"
  [=[-DREJECT=clipped]=])
vexo_content_planted(named_effect_is_theme all
  [=[data/sounds/sounds\.xml:[0-9]+: Sound "LevelComplete": data/music/main_theme\.mp3 lasts [0-9.]+ s \(allowed: 10\.00 s for an effect]=]
  [=[-DEDIT=data/sounds/sounds.xml|Path="data/sounds/level_complete"|Path="data/music/main_theme"]=])

# Particles that show nothing: the monster's trail born clear (its colour keys
# then all of alpha 0), a monster's birth sparks living 4 ms.
vexo_content_planted(named_particles_clear all
  [=[data/game/fx\.ptc: emitter "fx_game_trail": every particle is drawn wholly transparent]=]
  "-DBYTES=data/game/fx.ptc|ptc|fx_game_trail|birth_alpha|0")
vexo_content_planted(named_particles_short_life all
  [=[data/game/fx\.ptc: emitter "fx_game_birth": a particle lives 4 ms at most, less than a frame of the game]=]
  "-DBYTES=data/game/fx.ptc|ptc|fx_game_birth|life|4")

# Named at their own line, once, not where the game stops on them: a stone
# of a number its atlas has no picture for, a monster's animation running
# past its atlas's four frames, a font whose face is the fonts' license (not
# "incomplete").
vexo_content_planted(named_stone_frame all
  [=[data/levels/level1\.xml:[0-9]+: Item "stone2": asset_name "level/items/stone/Stone/16/land": its sprite shows frame "stone16", which data/monsters/normal\.atlas lacks]=]
  [=[-DEDIT=data/levels/level1.xml|stone/Stone/1/land|stone/Stone/16/land]=]
  [=[-DREJECT=the game stops: Couldn't find atlas frame]=])
vexo_content_planted(named_monster_frames all
  [=[data/monsters/monster\.anim:7: <Frames>: it shows frame 4, which data/monsters/monster_[a-z]+\.atlas lacks \(it has 4, 0 to 3\)]=]
  [=[-DEDIT=data/monsters/monster.anim|To="3"|To="7"]=]
  [=[-DONCE=^data/monsters/monster\.anim:]=])
# A frame animation of a scene whose range runs past the atlas it names: at
# its own line, once (not again where the game stops on it).
vexo_content_planted(named_scene_frames_range all
  [=[data/screens/game_default\.scene:[0-9]+: <Frames> in XmlAnimation "Idle": To "9": frame 9 is no frame of data/monsterbar/monster2\.atlas \(it has 9, 0 to 8\)]=]
  [=[-DEDIT=data/screens/game_default.scene|From="0" To="3" Duration="0.25"|From="0" To="9" Duration="0.25"]=]
  [=[-DONCE=^data/screens/game_default\.scene:]=])
vexo_content_planted(named_font_face_license all
  [=[data/fonts/credits\.font:[0-9]+: Face "data/fonts/LICENSE\.DejaVu" is no font face the text library opens]=]
  [=[-DEDIT=data/fonts/credits.font|Face="data/fonts/DejaVuSans.ttf"|Face="data/fonts/LICENSE.DejaVu"]=]
  [=[-DREJECT=is incomplete]=])

# Correct edits, each alone, which every check but "fresh" must take: sounds
# at 48 kHz in 24 bits and at 8 kHz, the theme at 32 kbit/s and with a quiet
# intro (tests/data/contentcheck/make_fixtures.sh), and the windows' atlas
# picture on a 4096 x 4096 canvas with its frames where they were (the game
# shows it as before; each picture is decoded once a run, however many
# screens the check builds).
set(_named_checks "levels,sounds,strings,pictures,flow,load,values,references,readers,screens,play,listen,members")
set(_named_passes [=[members: each of the [0-9]+ members of the package read by a check]=])
foreach(_edit 48k_24bit 8k)
  vexo_content_planted(correct_wave_${_edit} ${_named_checks} "${_named_passes}" -DSTATUS=0
    "-DADD=${PROJECT_SOURCE_DIR}/tests/data/contentcheck/edit_${_edit}.wav|data/sounds/group_removed.wav")
endforeach()
foreach(_edit 32k quiet_intro)
  vexo_content_planted(correct_mp3_${_edit} ${_named_checks} "${_named_passes}" -DSTATUS=0
    "-DADD=${PROJECT_SOURCE_DIR}/tests/data/contentcheck/edit_${_edit}.mp3|data/music/main_theme.mp3")
endforeach()
vexo_content_planted(correct_atlas_canvas_4096 ${_named_checks} "${_named_passes}" -DSTATUS=0
  "-DBYTES=data/windows/windows.png|canvas|4096|4096")
