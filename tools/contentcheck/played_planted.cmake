# Mistakes that only show when the content is used, planted in a copy of the
# package: levels that cannot play as drawn (run to rest by `play`), sounds
# that play wrong (heard by `listen`), files or values the game never reads
# or reads as something else, and faults named at their cause, once. `all`
# must name each with its file (and line) and cause; the correct edits after
# them must pass (vexo_content_planted is defined by contentcheck.cmake,
# read before this file).

# Levels: the field's floor moved far below the field (every candy falls out
# of it), the design field wider than the walls (candies outside them), a
# start label that stays over the field, a lightning hint that points at a
# plain candy or at nothing of its misspelt name, and a level's hint on an
# object the level does not have (a bubble with no arrow).
vexo_content_planted(played_floor_moved all
  [=[data/main\.world:[0-9]+: <Box> "floor": its face at y -3168 lies 3168 pixels below the field's edge \(y 0\): the shapes fall or lie outside the field's walls \(at rest outside: level 1 ]=]
  [=[-DEDIT=data/main.world|Center="512 -32"|Center="512 -3200"]=]
  [=[-DREJECT=<Hint>]=])
vexo_content_planted(played_field_width all
  [=[data/sizes\.xml:[0-9]+: <GameField> Width 1960 Height 720: the field runs from \(-468, -375\) to \(1492, 1095\), off the design camera \(\(0, 0\) to \(1024, 768\)\) and past the walls of data/main\.world \(\(32, 0\) to \(992, 720\)\)]=]
  [=[-DEDIT=data/sizes.xml|<GameField Width="960"|<GameField Width="1960"]=])
vexo_content_planted(played_start_label_stays all
  [=[data/screens/game_default\.scene:[0-9]+: Text "StartLabel": shows for more than 8\.0 s over the field]=]
  [=[-DEDIT=data/screens/game_default.scene|<Pause Duration="1.4"/>|<Pause Duration="140"/>]=])
vexo_content_planted(played_bomb_hint_elsewhere all
  [=[data/tutorials/bomb\.tutorial:[0-9]+: <Hint> Highlight "Any Red Character": the hint points at \([0-9]+, [0-9]+\), not at the bomb the action earned at \([0-9]+, [0-9]+\)]=]
  [=[-DEDIT=data/tutorials/bomb.tutorial|Highlight="Any Character Named EarnedLightning"|Highlight="Any Red Character"]=])
vexo_content_planted(played_bomb_hint_misspelt all
  [=[data/tutorials/bomb\.tutorial:[0-9]+: <Hint> Highlight "Any Character Named EarnedLightnin": the hint never shows when an action earns a bomb \(data/levels/level1\.xml, 10\.0 s\): nothing answers it \(the bomb's sprite is named "EarnedLightning"\)]=]
  [=[-DEDIT=data/tutorials/bomb.tutorial|Named EarnedLightning"|Named EarnedLightnin"]=])
vexo_content_planted(played_hint_without_object all
  [=[data/tutorials/3\.tutorial:[0-9]+: <Hint> Highlight "Any Frozen Character": nothing of level 3 \(data/levels/level3\.xml\) answers it: the hint waits for what it names and never shows]=]
  [=[-DEDIT=data/tutorials/3.tutorial|Any Bubbled Character|Any Frozen Character]=])

# Sounds (the group's pop, 0.25 s of 16-bit samples): cut after 0.10 s with
# the header's size kept, all silent, made 24 dB louder, and 3 s late.
vexo_content_planted(listened_cut_short all
  [=[data/sounds/group_removed\.wav: cut short: its data chunk claims 0\.25 s \(5512 frames\), the file holds 0\.10 s \(2205 frames\)]=]
  "-DBYTES=data/sounds/group_removed.wav|cut|4454")
vexo_content_planted(listened_silent all
  [=[data/sounds/group_removed\.wav: silent: its loudest sample is -96 dB of full scale over its 0\.25 s \(allowed: louder than -60 dB\)]=]
  "-DBYTES=data/sounds/group_removed.wav|wave|silent")
vexo_content_planted(listened_clipped all
  [=[data/sounds/group_removed\.wav: clipped: [0-9]+ % of its samples are held at full scale, in runs \(allowed: less than 1 %\)]=]
  "-DBYTES=data/sounds/group_removed.wav|wave|gain|24")
vexo_content_planted(listened_late all
  [=[data/sounds/group_removed\.wav: 3\.00 s of silence before its first sound \(allowed: 0\.50 s for a sound effect\)]=]
  "-DBYTES=data/sounds/group_removed.wav|wave|lead|3")

# Unread or misread: a language folder under a locale's name, the video
# dialog's words without a button's, decoration colours with a comma or a
# letter in a number, a screen's window camera misspelt.
vexo_content_planted(unread_locale_folder all
  [=[de_DE/data/strings/en\.strings: the game never reads it: .*name it de/data/strings/en\.strings]=]
  "-DCOPY=data/strings/en.strings|de_DE/data/strings/en.strings")
vexo_content_planted(unread_starter_text all
  [=[starter\.ini:[0-9]+: <dictionary>: no btnCancel: the video-settings dialog shows "btnCancel" where its text belongs]=]
  [=[-DEDIT=starter.ini| btnCancel="Cancel"|]=])
vexo_content_planted(misread_colour_comma all
  [=[data/decorations/decorations\.xml:[0-9]+: <AmbientColor> in Decoration "Night": Value "0\.55 0,6 0\.85 1" is no colour \(allowed: three or four numbers from 0 to 1\): it stays 1 1 1 1]=]
  [=[-DEDIT=data/decorations/decorations.xml|<AmbientColor Value="0.55 0.6 0.85 1"/>|<AmbientColor Value="0.55 0,6 0.85 1"/>]=])
vexo_content_planted(misread_colour_letter all
  [=[data/decorations/decorations\.xml:[0-9]+: <LevelButtonTextColor> in Decoration "Night": Value "1 0\.95 0\.7x" is no colour]=]
  [=[-DEDIT=data/decorations/decorations.xml|<LevelButtonTextColor Value="1 0.95 0.7"/>|<LevelButtonTextColor Value="1 0.95 0.7x"/>]=])
vexo_content_planted(unread_windows_camera all
  [=[data/screens/levelselect\.screen:[0-9]+: <Windows>: Camera "Defualt" is no camera of the screen \(allowed: Default\)]=]
  [=[-DEDIT=data/screens/levelselect.screen|<Windows Camera="Default">|<Windows Camera="Defualt">]=])

# Named at the cause, once: a level's FileName misspelt in the list (not
# its file "not listed", nor a tutorial's shape "no shape of the level"), a
# font's face misspelt (not every scene and screen that shows it), a
# language's strings saved as Latin-1 (once, with the encoding), two windows
# of one name (with the line).
vexo_content_planted(named_level_file_name all
  [=[data/levels/levels\.list:[0-9]+: <Level>: no FileName \(Filename="level2" is not read\) \(allowed: FileName\): level 2 has no level file]=]
  [=[-DEDIT=data/levels/levels.list|<Level FileName="level2" />|<Level Filename="level2" />]=]
  [=[-DREJECT=is no shape of the level|is not listed in]=])
vexo_content_planted(named_font_face_once all
  [=[data/fonts/credits\.font:[0-9]+: <TrueTypeFont>: Face "data/fonts/DejaVuSans\.tff": no such file in the package]=]
  [=[-DEDIT=data/fonts/credits.font|Face="data/fonts/DejaVuSans.ttf"|Face="data/fonts/DejaVuSans.tff"]=]
  [=[-DONCE=DejaVuSans\.tff]=])
vexo_content_planted(named_latin1_once all
  [=[de/data/strings/en\.strings:[0-9]+: no XML document: bytes that are no UTF-8 \(.*\): the file was saved in another encoding \(Latin-1, a Windows code page\); save it as UTF-8]=]
  "-DCOPY=data/strings/en.strings|de/data/strings/en.strings"
  [=[-DEDIT=de/data/strings/en.strings|<Phrase Name="Goal" Value="Goal"/>|<Phrase Name="Goal" Value="Zielgröße"/>]=]
  "-DBYTES=de/data/strings/en.strings|latin1"
  [=[-DONCE=^de/data/strings/en\.strings]=])
vexo_content_planted(named_window_twice all
  [=[data/screens/game\.screen:[0-9]+: <ExternalWindow> "FinishWindow" is named twice]=]
  [=[-DEDIT=data/screens/game.screen|<ExternalWindow Name="LooseWindow"|<ExternalWindow Name="FinishWindow"]=])

# More of these kinds: a floor narrower than the field, a level's field of
# another shape than the design field, a hint pointing at a stand-in for its
# named shape (its colour wrong), a hint whose scene has no arrow, a
# lightning hint that flashes by, a level-button text colour that draws
# clear, an empty word of the video dialog, a strings file no name leads
# to, a language's file with no plain file of its name.
vexo_content_planted(played_floor_narrow all
  [=[data/main\.world:[0-9]+: <Box> "floor": it does not reach along the field's edge: nothing closes the field below it at x [0-9]+]=]
  [=[-DEDIT=data/main.world|Size="1152 64" Center="512 -32"|Size="115 64" Center="512 -32"]=])
vexo_content_planted(played_boundaries_shape all
  [=[data/levels/level3\.xml:[0-9]+: Item "BoundariesRectangle": its height is 150 % of its width, the design field's 75 % \(data/sizes\.xml\)]=]
  [=[-DEDIT=data/levels/level3.xml|<Width>960</Width><Height>720</Height>|<Width>960</Width><Height>1440</Height>]=])
vexo_content_planted(played_hint_stand_in all
  [=[data/tutorials/7\.tutorial:[0-9]+: <Hint> Highlight "Collectable Red Character Named candy59": nothing of level 7 \(data/levels/level7\.xml\) answers it whole when it shows \("candy59" is purple]=]
  [=[-DEDIT=data/tutorials/7.tutorial|Collectable Purple Character Named candy59|Collectable Red Character Named candy59]=])
vexo_content_planted(played_hint_without_arrow all
  [=[data/tutorials/3\.tutorial:[0-9]+: <Hint> Highlight "Any Bubbled Character": its scene has no arrow to point with]=]
  [=[-DEDIT=data/tutorials/3.tutorial|Scene="data/tutorials/hint_point.scene"|Scene="data/tutorials/hint_text.scene"]=])
vexo_content_planted(misread_text_colour_clear all
  [=[data/decorations/decorations\.xml:[0-9]+: <DisabledLevelButtonTextColor> in Decoration "Day": Value "0\.9 0\.91 0\.94 0" has an alpha of 0\.00]=]
  [=[-DEDIT=data/decorations/decorations.xml|<DisabledLevelButtonTextColor Value="0.9 0.91 0.94"/>|<DisabledLevelButtonTextColor Value="0.9 0.91 0.94 0"/>]=])
vexo_content_planted(unread_starter_empty all
  [=[starter\.ini:[0-9]+: <dictionary>: btnOK is empty: the video-settings dialog shows nothing where its text belongs]=]
  [=[-DEDIT=starter.ini|btnOK="OK"|btnOK=""]=])
vexo_content_planted(unread_strings_inside_data all
  [=[data/de/strings/en\.strings: the game never reads it: it reads the strings files the game file names]=]
  "-DCOPY=data/strings/en.strings|data/de/strings/en.strings")
vexo_content_planted(unread_language_other_name all
  [=[de/data/screens/titel\.scene: the game never reads it: .*the package has no data/screens/titel\.scene]=]
  "-DCOPY=data/screens/title.scene|de/data/screens/titel.scene")

# A fault of the particles' source stops the build at its line, with the
# emitter and the setting.
add_test(NAME content.ptcmake_fault_line
         COMMAND ptcmake ${PROJECT_SOURCE_DIR}/tests/data/contentcheck/fx_faults.json
                 ${CMAKE_CURRENT_BINARY_DIR}/content_planted/fx_faults.ptc)
set_tests_properties(content.ptcmake_fault_line PROPERTIES LABELS content PASS_REGULAR_EXPRESSION
  "fx_faults\\.json:14: emitter \"fx_spelt\": unknown shape \"circel\" \\(allowed: point, circle, rectangle\\)")

# Correct edits a content author makes, each alone, which every check but
# "fresh" (that one names the member as edited) must take: sounds saved at
# 44.1 kHz in stereo, as floating point and as 8-bit samples, a VBR MP3 with
# an ID3 tag (tests/data/contentcheck/make_fixtures.sh), files with CR LF
# line breaks or a byte order mark, attributes in another order, and a new
# level with its tutorial.
set(_played_checks "levels,sounds,strings,pictures,flow,load,values,references,readers,play,listen,members")
set(_played_passes [=[members: each of the [0-9]+ members of the package read by a check]=])
# A life time shorter than it takes to read the hint harms no player: the
# game keeps every lesson up until it has been read.
vexo_content_planted(correct_bomb_hint_short_life ${_played_checks}
  [=[the lightning hint seen pointing at the bomb an action earned]=]
  [=[-DEDIT=data/tutorials/bomb.tutorial|LifeTime="5"|LifeTime="0.1"]=] -DSTATUS=0)
foreach(_edit 44k_stereo float u8)
  vexo_content_planted(correct_wave_${_edit} ${_played_checks} "${_played_passes}" -DSTATUS=0
    "-DADD=${PROJECT_SOURCE_DIR}/tests/data/contentcheck/edit_${_edit}.wav|data/sounds/group_removed.wav")
endforeach()
vexo_content_planted(correct_mp3_vbr_id3 ${_played_checks} "${_played_passes}" -DSTATUS=0
  "-DADD=${PROJECT_SOURCE_DIR}/tests/data/contentcheck/edit_vbr_id3.mp3|data/music/main_theme.mp3")
foreach(_member data/levels/level1.xml data/strings/en.strings data/decorations/decorations.xml starter.ini
                data/main.world)
  string(REGEX REPLACE "[/.]" "_" _name "${_member}")
  vexo_content_planted(correct_crlf_${_name} ${_played_checks} "${_played_passes}" -DSTATUS=0
    "-DBYTES=${_member}|crlf")
endforeach()
foreach(_member data/sounds/sounds.xml data/strings/en.strings data/tutorials/3.tutorial)
  string(REGEX REPLACE "[/.]" "_" _name "${_member}")
  vexo_content_planted(correct_bom_${_name} ${_played_checks} "${_played_passes}" -DSTATUS=0
    "-DBYTES=${_member}|bom")
endforeach()
vexo_content_planted(correct_reordered_attributes ${_played_checks} "${_played_passes}" -DSTATUS=0
  [=[-DEDIT=data/sounds/sounds.xml|<Sound Name="MonsterDied" Path="data/sounds/monster_died"/>|<Sound Path="data/sounds/monster_died" Name="MonsterDied"/>]=])
vexo_content_planted(correct_new_level ${_played_checks}
  [=[play: 8 levels started on data/screens/game\.screen and run to rest]=] -DSTATUS=0
  "-DCOPY=data/levels/level7.xml|data/levels/level8.xml"
  "-DADD=${PROJECT_SOURCE_DIR}/content/data/tutorials/7.tutorial|data/tutorials/8.tutorial"
  [=[-DEDIT=data/levels/levels.list|<Level FileName="level7" />|<Level FileName="level7" /><Level FileName="level8" />]=])
