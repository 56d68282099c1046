# Mistakes that only show when the content is used: a screen built, a button
# pressed, a picture or a text drawn. Each planted alone in a copy of the
# package; `all` must name it with its file, its line and its cause (the
# screens check builds every screen of the flow with the game's own classes
# and loaders, presses every button, and measures what is drawn).
# (vexo_content_planted is defined by contentcheck.cmake, read before this file.)
#
# Each row "NAME|HOW|MEMBER|A|B|EXPECT[|STATUS]", planted as
# content.planted.screens_NAME (`all` ends with STATUS, 1 unless given):
#   edit     the first A in MEMBER becomes B;
#   language the member A is copied to MEMBER (a language folder's file),
#            then the first B1 in it becomes B2 (B is "B1=>B2");
#   solid    the picture MEMBER becomes one of A x B opaque pixels;
#   saved    the picture MEMBER saved again in the form A, the same picture
#            (tools/contentcheck/plant_bytes.py).
# EXPECT: regular expressions joined by "@@".
set(_screens_planted
  # The game refuses what reading alone passed: the menu atlas's picture
  # named with its ending (the game adds one and finds nothing), a font
  # scaling written with a comma, the level grid without rows (0, or the
  # attribute misspelt: the game stops when Play is pressed), a switch set
  # to a word that is none (the game stops when the sound button is pressed).
  "texture_with_ending|edit|data/mainmenu/menu.atlas|TextureSrc=\"data/mainmenu/menu\"|TextureSrc=\"data/mainmenu/menu.png\"|data/mainmenu/menu\\.atlas:[0-9]+: <Atlas>: TextureSrc \"data/mainmenu/menu\\.png\": no picture data/mainmenu/menu\\.png@@data/flow/tibbolumo\\.flow:[0-9]+: Entry \"MainMenu\", its screen built: the game stops: Couldn't load texture \"data/mainmenu/menu\\.png\": .*\\(data/mainmenu/menu\\.atlas:[0-9]+: TextureSrc\\)"
  "font_scaling_comma|edit|data/tibbolumo.game|FontScaling=\"1.0\"|FontScaling=\"1,0\"|data/tibbolumo\\.game:[0-9]+: <Game>: attribute FontScaling=\"1,0\" is not taken .*the game does not start"
  "grid_rows_zero|edit|data/levelselect/levelselect.scene|<Int Name=\"Rows\" Value=\"2\"/>|<Int Name=\"Rows\" Value=\"0\"/>|Entry \"MainMenu\": PlayButton pressed: the game stops: ScrollArea needs Rows and Columns of at least 1 \\(data/levelselect/levelselect\\.scene:[0-9]+: <Void> \"ScrollArea\": Rows 0, Columns 3\\)"
  "grid_rows_misspelt|edit|data/levelselect/levelselect.scene|<Int Name=\"Rows\"|<Int Name=\"Row\"|Entry \"MainMenu\": PlayButton pressed: the game stops: ScrollArea needs Rows and Columns of at least 1 \\(data/levelselect/levelselect\\.scene:[0-9]+: <Void> \"ScrollArea\": Rows none, Columns 3\\)"
  "switch_word_misspelt|edit|data/mainmenu/mainmenu.scene|Property=\"Visibility\" Value=\"true\"|Property=\"Visibility\" Value=\"ture\"|data/mainmenu/mainmenu\\.scene:[0-9]+: <Action> SetValue: Property \"Visibility\": Value \"ture\" is not taken \\(allowed: one of false, true"
  # Dead or wrong controls: the menu's hide listening for a misspelt event
  # (Play hides the menu for ever), Play bound to the Info button's node,
  # the music slider declared a button, the pause panel in front of its
  # buttons, a German "Resume" left empty.
  "hide_event_misspelt|edit|data/mainmenu/mainmenu.scene|<XmlAnimation Name=\"Hide\" Broadcast=\"Hide\">|<XmlAnimation Name=\"Hide\" Broadcast=\"Hdie\">|data/mainmenu/mainmenu\\.scene:[0-9]+: XmlAnimation \"Hide\": Broadcast \"Hdie\": nothing raises that event@@data/mainmenu/mainmenu\\.controls:[0-9]+: Button \"PlayButton\": pressed on data/flow/tibbolumo\\.flow:[0-9]+: Entry \"MainMenu\", the screen hides itself and takes input away, and after 8\\.0 s still has not left"
  "control_on_other_node|edit|data/mainmenu/mainmenu.controls|<Button Name=\"PlayButton\" Node=\"PlayButton\"/>|<Button Name=\"PlayButton\" Node=\"InfoButton\"/>|data/mainmenu/mainmenu\\.controls:[0-9]+: Button \"PlayButton\" lies on the node \"InfoButton\", not on the node \"PlayButton\" drawn for it \\(data/mainmenu/mainmenu\\.scene:[0-9]+, on MainMenu\\): a press on \"PlayButton\" does nothing"
  "control_of_other_kind|edit|data/mainmenu/mainmenu.controls|<Slider Name=\"MusicSlider\" Node=\"MusicSlider\"/>|<Button Name=\"MusicSlider\" Node=\"MusicSlider\"/>|data/mainmenu/mainmenu\\.controls:[0-9]+: Button \"MusicSlider\": the game's code asks for a Slider of that name \\(building the screen of data/flow/tibbolumo\\.flow:[0-9]+: Entry \"MainMenu\"\\), and finds this one of another kind"
  "panel_in_front|edit|data/screens/pause_window.scene|Color=\"0.2 0.22 0.4\" Z=\"2\"|Color=\"0.2 0.22 0.4\" Z=\"0\"|data/screens/pause_window\\.scene:[0-9]+: Sprite \"Panel\" \\(Z 0\\.0\\) is drawn in front of the controls .*\"Back\" \\(Z 1\\.0, data/screens/pause_window\\.controls:[0-9]+\\)"
  "language_phrase_empty|language|de/data/strings/en.strings|data/strings/en.strings|<Phrase Name=\"Resume\" Value=\"Play\"/>=><Phrase Name=\"Resume\" Value=\"\"/>|de/data/strings/en\\.strings:[0-9]+: the phrase \"Pause/Resume\" is empty, where data/strings/en\\.strings:[0-9]+ says \"Play\": in the language de its text shows nothing"
  # Pictures and texts that draw wrong: the windows' atlas at a scale of 0,
  # the back button's picture of 6 x 6 pixels, the red candy's animation on
  # a blue frame, a window wider than any screen, the credits' font at a
  # tenth of its size, a mark of a phrase misspelt.
  "atlas_scale_zero|edit|data/windows/windows.atlas|TextureSrc=\"data/windows/windows\"|TextureSrc=\"data/windows/windows\" Scale=\"0\"|data/windows/windows\\.atlas:[0-9]+: <Atlas>: attribute Scale=\"0\" is not taken"
  "picture_a_dot|solid|data/screens/back_button.png|6|6|data/screens/credits\\.screen:[0-9]+: Button \"ButtonBack\": its node \"ButtonBack\" \\(data/screens/credits\\.scene:[0-9]+\\) is drawn at 6\\.0 x 6\\.0 pixels on Credits .*too small to see or press"
  "colour_file_other_frames|edit|data/monsters/normal_red.anim|<Frame Name=\"_normal_red_000\"/>|<Frame Name=\"_normal_blue_000\"/>|data/monsters/normal_red\\.anim:[0-9]+: a file named for red shows frames named for blue \\(\"_normal_blue_000\"\\): it draws blue where red belongs"
  "window_wider_than_screens|edit|data/tibbolumo.game|<Window Width=\"1024\"|<Window Width=\"10240\"|data/tibbolumo\\.game:[0-9]+: <Window>: 10240 x 768 is larger than any screen"
  "font_too_small|edit|data/fonts/credits.font|Size=\"28\"|Size=\"2.8\"|data/screens/credits\\.scene:[0-9]+: Text \"TextPrototype\" \\(data/fonts/credits\\.font, Size 2\\.8\\) is drawn 2\\.8 pixels high on Credits: too small to read"
  "phrase_mark_misspelt|edit|data/strings/en.strings|Win level {level} to open|Win level {levle} to open|data/strings/en\\.strings:[0-9]+: the phrase \"LevelSelect/WinOpens\" holds \"{levle}\", a mark the code never fills \\(it fills {level}\\)"
  # The windows a level's end opens, which only a win or a loss shows: the
  # loss window's Restart button a line one pixel wide, the same button on
  # the Menu button's node, and the finish window's first star shrinking to
  # a dot as it is earned.
  "loss_button_a_line|edit|data/screens/loose_window.scene|Frame=\"button_blue\" Size=\"180 72\"|Frame=\"button_blue\" Size=\"1 72\"|data/screens/loose_window\\.controls:[0-9]+: Button \"RestartButton\": its node \"RestartButton\" \\(data/screens/loose_window\\.scene:[0-9]+\\) is drawn at 1\\.[0-9] x [0-9.]+ pixels on Game after level 1 lost \\([a-z ]+\\) with the window LooseWindow .*too small to see or press"
  "loss_control_on_other_node|edit|data/screens/loose_window.controls|<Button Name=\"RestartButton\" Node=\"RestartButton\"/>|<Button Name=\"RestartButton\" Node=\"BackButton\"/>|data/screens/loose_window\\.controls:[0-9]+: Button \"RestartButton\" lies on the node \"BackButton\", not on the node \"RestartButton\" drawn for it \\(data/screens/loose_window\\.scene:[0-9]+, on Game after level 1 lost \\([a-z ]+\\) with the window LooseWindow\\): a press on \"RestartButton\" does nothing"
  "finish_star_earned_to_dot|edit|data/screens/finish_window.scene|<LerpValue Property=\"Scale\" From=\"1.8 1.8\" To=\"1 1\"|<LerpValue Property=\"Scale\" From=\"1.8 1.8\" To=\"0.02 0.02\"|data/screens/finish_window\\.scene:[0-9]+: Sprite \"Star2\" is drawn at 2\\.[0-9] x 2\\.[0-9] pixels on Game after level 1 won \\(its goal reached\\) with the window FinishWindow: a dot"
)
# Correct edits, which pass: pictures the screens draw saved again in the
# other forms a PNG reader takes (indexed colours with alpha, grey with
# alpha, 16 bits a sample, interlaced). Nothing is named, and every
# screen is still built, pressed and measured.
list(APPEND _screens_planted
  "saved_palette|saved|data/windows/windows.png|palette||screens: [0-9]+ screens of the flow built .*[1-9][0-9]* levels won or lost and their windows used@@members: each of the [0-9]+ members of the package read by a check|0"
  "saved_grey_alpha|saved|data/screens/back_button.png|grey||screens: [0-9]+ screens of the flow built .*[1-9][0-9]* levels won or lost and their windows used@@members: each of the [0-9]+ members of the package read by a check|0"
  "saved_16_bit|saved|data/mainmenu/menu.png|deep||screens: [0-9]+ screens of the flow built .*[1-9][0-9]* levels won or lost and their windows used@@members: each of the [0-9]+ members of the package read by a check|0"
  "saved_interlaced|saved|data/levelselect/buttons.png|interlaced||screens: [0-9]+ screens of the flow built .*[1-9][0-9]* levels won or lost and their windows used@@members: each of the [0-9]+ members of the package read by a check|0"
)
function(vexo_screens_planted)
  foreach(_case IN LISTS ARGN)
    string(REPLACE "|" ";" _parts "${_case}")
    list(GET _parts 0 _name)
    list(GET _parts 1 _how)
    list(GET _parts 2 _member)
    list(GET _parts 3 _a)
    list(GET _parts 4 _b)
    list(GET _parts 5 _expect)
    string(REPLACE "@@" ";" _expect "${_expect}")
    set(_status)
    list(LENGTH _parts _count)
    if(_count GREATER 6)
      list(GET _parts 6 _code)
      set(_status -DSTATUS=${_code})
    endif()
    if(_how STREQUAL "edit")
      vexo_content_planted(screens_${_name} all "${_expect}" "-DEDIT=${_member}|${_a}|${_b}" ${_status})
    elseif(_how STREQUAL "language")
      string(REPLACE "=>" ";" _change "${_b}")
      list(GET _change 0 _from)
      list(GET _change 1 _to)
      vexo_content_planted(screens_${_name} all "${_expect}" "-DCOPY=${_a}|${_member}" "-DEDIT=${_member}|${_from}|${_to}")
    elseif(_how STREQUAL "solid")
      vexo_content_planted(screens_${_name} all "${_expect}" "-DBYTES=${_member}|solid|${_a}|${_b}" ${_status})
    elseif(_how STREQUAL "saved")
      vexo_content_planted(screens_${_name} all "${_expect}" "-DBYTES=${_member}|saved|${_a}" ${_status})
    else()
      message(FATAL_ERROR "screens_planted.cmake: ${_name}: no way ${_how} to plant a fault")
    endif()
  endforeach()
endfunction()
vexo_screens_planted(${_screens_planted})
