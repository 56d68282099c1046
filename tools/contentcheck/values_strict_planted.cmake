# Strict readers, planted in a copy of the package: a value the game's own
# reader refuses (or reads as something else), which `all` must name with
# the file, its line and what is allowed, in the reader's words. Each row
# "NAME|MEMBER|FROM|TO|EXPECT", planted as content.planted.strict_NAME by
# vexo_values_planted (tools/contentcheck/values_planted.cmake, read before
# this file).
set(_strict_values
  # A number with a letter typed into it: read whole or refused, never as
  # the number before the letter (a 96 x 72 field).
  "number_trailing_letter|data/sizes.xml|Height=\"720\"|Height=\"72O\"|data/sizes\\.xml:[0-9]+: <GameField> Height \"72O\" is no size"
  # The files the game reads on its way and ends on: the engine's settings
  # and the sound list, each a switch of a word no switch takes.
  "settings_bool|data/settings.xml|Value=\"false\"|Value=\"nope\"|data/settings\\.xml:[0-9]+: <Bool>: Value \"nope\" is not taken \\(allowed: one of false, true, .*\\): the game does not start \\(Failed to load Global Settings\\)"
  "sound_list_switch|data/sounds/sounds.xml|Name=\"MonsterDied\"|Name=\"MonsterDied\" AllowOverlap=\"no\"|data/sounds/sounds\\.xml:[0-9]+: <Sound>: AllowOverlap \"no\" is not taken \\(allowed: one of false, true, .*\\): the game does not start"
  # The platform settings, where the game passes over what it does not read.
  "platform_element|data/platform_specific.xml|<StoreLink|<StoreLnk|data/platform_specific\\.xml:[0-9]+: <StoreLnk> is no setting the game reads \\(allowed: StoreLink, ZephBuild, CopyrightNotice, WebConf\\)"
  # Names that lead nowhere until the game plays: a layer's camera the
  # screen lacks, a scale's end value of one number, a tutorial's touch
  # node its hint's scene lacks.
  "screen_camera|data/screens/game.screen|Camera=\"GameFieldCamera\"|Camera=\"GameFieldCam\"|data/screens/game\\.screen:[0-9]+: <Layer> \"GameField\": Camera \"GameFieldCam\" is no camera of the screen \\(allowed: Default, GameFieldCamera\\)"
  "scale_one_number|data/screens/pause_window.scene|To=\"0.88 0.88\"|To=\"0.88\"|data/screens/pause_window\\.scene:[0-9]+: <LerpValue> Property \"Scale\": To \"0\\.88\" is not taken \\(allowed: two numbers, a path to such a property, or an expression\\)"
  "tutorial_touch_node|data/tutorials/1.tutorial|TextId=\"Tutorial/TapGroup\"|TextId=\"Tutorial/TapGroup\" TouchBoundsNode=\"Frme\"|data/tutorials/1\\.tutorial:[0-9]+: <Hint>: TouchBoundsNode \"Frme\" is no node of data/tutorials/hint_tap\\.scene \\(allowed: Frame, Highlight\\)"
  # Words the code knows: an action the game never raises, an element of
  # a tutorial it passes over, a switch that is no switch word.
  "tutorial_action|data/tutorials/1.tutorial|<ShowAction Value=\"PreviousHintHide\"/>|<ShowAction Value=\"PreviousHintHid\"/>|data/tutorials/1\\.tutorial:[0-9]+: <ShowAction>: Value \"PreviousHintHid\" is no action the game raises \\(allowed: StartLevel, FinishLevel, PreviousHintHide, .*\\)"
  "tutorial_element|data/tutorials/1.tutorial|<Tutorial>|<Tutorial><Hnit Scene=\"data/tutorials/hint_text.scene\" TextId=\"Tutorial/WellDone\"/>|data/tutorials/1\\.tutorial:[0-9]+: <Hnit> is no element of a tutorial \\(allowed: Hint\\)"
  "tutorial_switch|data/tutorials/1.tutorial|DisableGameActions=\"true\"|DisableGameActions=\"yes\"|data/tutorials/1\\.tutorial:[0-9]+: <Hint>: DisableGameActions \"yes\" is not taken \\(allowed: one of false, true, .*\\)"
  # A property misspelt, which the animation would drive on no node: no fade.
  "animation_property|data/screens/pause_window.scene|<LerpValue Property=\"Opacity\" From=\"0\"|<LerpValue Property=\"Opacty\" From=\"0\"|data/screens/pause_window\\.scene:[0-9]+: <LerpValue> Property \"Opacty\" is no property an animation can drive on any node of the package: none on node \"[A-Za-z]+\" \\(allowed: Position, .*Opacity"
  # An event broadcast that nothing listens for: the window's hide never ends.
  "broadcast|data/qrcode/qrcode.scene|Broadcast=\"HideAnimationFinished\"|Broadcast=\"HideAnimationFinish\"|data/qrcode/qrcode\\.scene:[0-9]+: <Action> Broadcast \"HideAnimationFinish\": nothing listens for it"
  # A word of the video-settings dialog under a key it does not ask for.
  "starter_key|starter.ini|btnOK=|btnOk=|starter\\.ini:[0-9]+: <dictionary>: btnOk is no text of the dialog \\(allowed: DialogCaption, btnOK, .*\\)"
  # A strings file the game refuses, named at its own line (and its phrases
  # not named again one by one).
  "strings_attribute|data/strings/en.strings|<Phrase Name=\"Goal\" Value=|<Phrase Name=\"Goal\" Vaule=|data/strings/en\\.strings:[0-9]+: <Phrase>: attribute Vaule=\"Goal\" is not taken .* \\(data/tibbolumo\\.game:[0-9]+: Strings Resource \"data/strings/en\\.strings\" does not load\\)"
  "strings_phrase_twice|data/strings/en.strings|<Phrase Name=\"Goal\" Value=\"Goal\"/>|<Phrase Name=\"Goal\" Value=\"Goal\"/><Phrase Name=\"Goal\" Value=\"Goal\"/>|data/strings/en\\.strings:[0-9]+: <Phrase> \"Goal\" is named twice in its section"
  # An atlas frame's rectangle of three numbers, told for what it is.
  "atlas_rect_three|data/windows/windows.atlas|Rect=\"696 0 88 88\"|Rect=\"696 0 88\"|data/windows/windows\\.atlas: the game refuses the atlas: .*line [0-9]+: <Frame> \"pause\": Rect \"696 0 88\" holds three numbers, no height"
  # A scene the game refuses, named at its own line.
  "scene_line|data/screens/title.scene|Color=|Colr=|data/screens/title\\.scene: the game refuses the scene: data/screens/title\\.scene:[0-9]+: <[A-Za-z]+>: attribute Colr="
)
vexo_values_planted(strict_ ${_strict_values})

# An emitter of the effects file renamed: the effect the code spawns by that
# name never shows (the birth sparks).
vexo_content_planted(strict_code_emitter all
  [=[sources/Game/Level/LevelTaps\.cpp:[0-9]+: SpawnParticleEffect\("fx_game_birth"\): no emitter of data/game/fx\.ptc has that name: the effect never shows]=]
  "-DBYTES=data/game/fx.ptc|text|fx_game_birth|fx_game_birtx")

# An MP3 of 8000 Hz (MPEG-2.5, made by lame), which the game's decoder does
# not take, named for what it is rather than as no MPEG audio at all.
vexo_content_planted(strict_mp3_mpeg25 all
  [=[data/music/main_theme\.mp3: MPEG-2\.5 audio frames \(8000 Hz\): the game's decoder takes MPEG-1 and MPEG-2 Layer III only]=]
  "-DADD=${PROJECT_SOURCE_DIR}/tests/data/contentcheck/mpeg25_8khz.mp3|data/music/main_theme.mp3")
