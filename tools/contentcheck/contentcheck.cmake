# contentcheck [--pak FILE] [--tree DIR] CHECK...: the content of the data
# package checked against what the game and the content ask of it
# (tools/contentcheck/contentcheck.cpp).
add_executable(contentcheck ${CMAKE_CURRENT_LIST_DIR}/contentcheck.cpp ${CMAKE_CURRENT_LIST_DIR}/contentcheck_names.cpp
               ${CMAKE_CURRENT_LIST_DIR}/contentcheck_load.cpp ${CMAKE_CURRENT_LIST_DIR}/contentcheck_rules.cpp
               ${CMAKE_CURRENT_LIST_DIR}/contentcheck_drawn.cpp ${CMAKE_CURRENT_LIST_DIR}/contentcheck_members.cpp
               ${CMAKE_CURRENT_LIST_DIR}/contentcheck_readers.cpp ${CMAKE_CURRENT_LIST_DIR}/contentcheck_levels.cpp
               ${CMAKE_CURRENT_LIST_DIR}/contentcheck_sounds.cpp ${CMAKE_CURRENT_LIST_DIR}/contentcheck_screens.cpp
               ${CMAKE_CURRENT_LIST_DIR}/contentcheck_shown.cpp ${CMAKE_CURRENT_LIST_DIR}/contentcheck_lookups.cpp)
target_link_libraries(contentcheck PRIVATE tibbolumo_game vexo_test_support unicode LibXml2::LibXml2 PkgConfig::LIBZIP)
add_dependencies(contentcheck content_package)

# content.CHECK: each check over the build's package, labelled "content"
# (ctest -L content). content.fresh comes first wherever another is run: a
# package older than content/ would be checked in place of its sources.
add_test(NAME content.fresh COMMAND contentcheck fresh)
set_tests_properties(content.fresh PROPERTIES LABELS content FIXTURES_SETUP content_fresh)
# The same but for the level files: the balance checks play each level from
# its file in content/, so an edit of a level is judged by them before the
# next build; the rest they read from the package.
add_test(NAME content.fresh_beside_levels COMMAND contentcheck fresh_beside_levels)
set_tests_properties(content.fresh_beside_levels PROPERTIES LABELS content FIXTURES_SETUP content_fresh_beside_levels)
foreach(_check levels sounds strings pictures flow load values references readers screens play listen members all)
  add_test(NAME content.${_check} COMMAND contentcheck ${_check})
  set_tests_properties(content.${_check} PROPERTIES LABELS content FIXTURES_REQUIRED content_fresh TIMEOUT 300)
endforeach()

# content.code_reading: the calls, file names and phrase keys the check
# reads in the game's code, read from a tree of tricky code
# (tests/data/contentcheck/code): each one named, in order, and nothing else.
add_test(NAME content.code_reading
         COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:contentcheck>
                 -DTREE=${PROJECT_SOURCE_DIR}/tests/data/contentcheck/code
                 -DEXPECTED=${PROJECT_SOURCE_DIR}/tests/data/contentcheck/code/expected.txt
                 -P ${CMAKE_CURRENT_LIST_DIR}/code_reading_check.cmake)
set_tests_properties(content.code_reading PROPERTIES LABELS content FIXTURES_REQUIRED content_fresh TIMEOUT 300)

# content.planted.NAME: a fault planted in a copy of the package, which the
# check must name (tools/contentcheck/planted_check.cmake): the file, the line
# and the item, and the name at fault.
function(vexo_content_planted name check expect)
  add_test(NAME content.planted.${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:contentcheck> -DPAK=${VEXO_DATA_PACKAGE}
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/content_planted/${name} -DCHECK=${check} "-DEXPECT=${expect}"
                   ${ARGN} -P ${CMAKE_CURRENT_LIST_DIR}/planted_check.cmake)
  set_tests_properties(content.planted.${name} PROPERTIES LABELS content TIMEOUT 300)
endfunction()
# A candy's kind misspelt: the game skips the item without a word.
vexo_content_planted(misspelt_kind levels
  [=[data/levels/level3\.xml:[0-9]+: Item "candy[0-9]+": asset_name "level/items/candy/Normall/[0-4]" makes no shape: the game knows no kind "Normall"]=]
  "-DEDIT=data/levels/level3.xml|candy/Normal/|candy/Normall/")
# A sound's name misspelt in the list: the game's sound is missing, the
# misspelt one played by nothing.
vexo_content_planted(misspelt_sound sounds
  [=[data/sounds/sounds\.xml: no Sound "GroupRemoved", which the game \(SoundManager::GroupRemoved\(\)\) plays;data/sounds/sounds\.xml:[0-9]+: Sound "GroupRemovedd": nothing plays it]=]
  [=[-DEDIT=data/sounds/sounds.xml|Name="GroupRemoved"|Name="GroupRemovedd"]=])
# A sound taken out of the list.
vexo_content_planted(removed_sound sounds
  [=[data/sounds/sounds\.xml: no Sound "MonsterDied", which the game \(SoundManager::MonsterDied\(\)\) plays]=]
  [=[-DEDIT=data/sounds/sounds.xml|<Sound Name="MonsterDied" Path="data/sounds/monster_died"/>|]=])
# An animation that plays a sound the list lacks.
vexo_content_planted(unlisted_animation_sound sounds
  [=[data/sounds/sounds\.xml: no Sound "MonsterDies", which data/monsters/dying\.anim:[0-9]+ \(<Action> in XmlAnimation "Dying", a PlaySound action\) plays]=]
  [=[-DEDIT=data/monsters/dying.anim|<Action Type="DeleteNode"/>|<Action Type="PlaySound" Sound="MonsterDies"/><Action Type="DeleteNode"/>]=])
# A phrase's key misspelt in the strings file: the text that names it.
vexo_content_planted(misspelt_phrase strings
  [=[data/screens/finish_window\.scene:[0-9]+: Text "GoalLabel": TextId "Finish/Goal" is in none of data/strings/en\.strings]=]
  [=[-DEDIT=data/strings/en.strings|<Phrase Name="Goal"|<Phrase Name="Gaol"]=])
# A key the code looks up, and one of the keys it numbers, misspelt in the
# strings file.
vexo_content_planted(code_phrase strings
  [=[sources/Game/Hud/GUIController\.cpp:[0-9]+: the phrase key "combo" is in none of data/strings/en\.strings]=]
  [=[-DEDIT=data/strings/en.strings|<Phrase Name="combo"|<Phrase Name="Combo"]=])
vexo_content_planted(code_numbered_phrase strings
  [=[sources/Game/Screens/CreditsScreen\.cpp:[0-9]+: the phrase key "credits7" \(of 1 to CreditsScreen::kCreditTexts = 7\) is in none of data/strings/en\.strings]=]
  [=[-DEDIT=data/strings/en.strings|<Phrase Name="credits7"|<Phrase Name="credit7"]=])
# A picture missing: the atlas that names it.
vexo_content_planted(missing_picture pictures
  [=[data/windows/windows\.atlas:[0-9]+: <Atlas>: TextureSrc "data/windows/windows": no such file in the package]=]
  -DREMOVE=data/windows/windows.png)
# An atlas frame misspelt in a scene.
vexo_content_planted(misspelt_frame pictures
  [=[data/screens/pause_window\.scene:[0-9]+: Sprite "Star2": Frame "starr" is no frame of data/windows/windows\.atlas]=]
  [=[-DEDIT=data/screens/pause_window.scene|Frame="star"|Frame="starr"]=])
# A package older than its sources.
vexo_content_planted(stale_package fresh
  [=[data\.pak: data/levels/level3\.xml differs from content/data/levels/level3\.xml: the package is older than its source]=]
  "-DEDIT=data/levels/level3.xml|candy/Normal/|candy/Normall/")

# Each fault a content author may make, planted alone, and `all` run over the
# copy: the fault named with its file, its line and its name.
# A level listed twice, and a level file the list leaves out.
vexo_content_planted(level_listed_twice all
  [=[data/levels/levels\.list:[0-9]+: Level "level2" is listed twice \(first at line [0-9]+\)]=]
  [=[-DEDIT=data/levels/levels.list|<Level FileName="level2" />|<Level FileName="level2" /><Level FileName="level2" />]=])
vexo_content_planted(level_not_listed all
  [=[data/levels/level7\.xml: Level "level7" is not listed in data/levels/levels\.list]=]
  [=[-DEDIT=data/levels/levels.list|<Level FileName="level7" />|]=])
# A decoration's particles named by the beginning of an emitter's name.
vexo_content_planted(particles_prefix all
  [=[data/decorations/decorations\.xml:[0-9]+: <Particles> in Decoration "Day": Particles "fx_main" is no emitter of data/game/fx\.ptc]=]
  [=[-DEDIT=data/decorations/decorations.xml|Value="fx_main_bg"|Value="fx_main"]=])
# The flow: a start entry, an exit's entry and a screen class that do not exist.
vexo_content_planted(flow_start all
  [=[data/flow/tibbolumo\.flow:[0-9]+: <Flow>: Start "Nowhere" is no entry of the flow]=]
  [=[-DEDIT=data/flow/tibbolumo.flow|Start="Splash"|Start="Nowhere"]=])
vexo_content_planted(flow_exit all
  [=[data/flow/tibbolumo\.flow:[0-9]+: Exit "Credits" of Entry "MainMenu": Entry "Credit" is no entry of the flow]=]
  [=[-DEDIT=data/flow/tibbolumo.flow|Entry="Credits"|Entry="Credit"]=])
vexo_content_planted(flow_screen_class all
  [=[data/screens/credits\.screen:[0-9]+: <Screen>: BackendClass "CreditScreen" is no screen class of the game \(data/flow/tibbolumo\.flow:[0-9]+: <Resource> in Entry "Credits"\)]=]
  [=[-DEDIT=data/screens/credits.screen|BackendClass="CreditsScreen"|BackendClass="CreditScreen"]=])
# A level item without its picture, its place or its name.
vexo_content_planted(item_without_asset_name all
  [=[data/levels/level3\.xml:[0-9]+: Item "candy1" in Layer "Shapes" has no asset_name]=]
  [=[-DEDIT=data/levels/level3.xml|<asset_name>level/items/candy/Normal/0</asset_name>|]=])
vexo_content_planted(item_without_position all
  [=[data/levels/level3\.xml:[0-9]+: Item "candy1" in Layer "Shapes" has no Position]=]
  [=[-DEDIT=data/levels/level3.xml|<Position><X>70.8</X><Y>650</Y></Position>|]=])
vexo_content_planted(item_without_name all
  [=[data/levels/level3\.xml:[0-9]+: <Item> in Layer "Shapes" has no Name]=]
  [=[-DEDIT=data/levels/level3.xml|<Item Name="candy1">|<Item>]=])
# A sound listed twice.
vexo_content_planted(sound_listed_twice all
  [=[data/sounds/sounds\.xml:[0-9]+: Sound "MonsterDied" is listed twice \(first at line [0-9]+\)]=]
  [=[-DEDIT=data/sounds/sounds.xml|<Sound Name="MonsterDied" Path="data/sounds/monster_died"/>|<Sound Name="MonsterDied" Path="data/sounds/monster_died"/><Sound Name="MonsterDied" Path="data/sounds/monster_died"/>]=])
# A game file that is no XML document: its parser's error at its line.
vexo_content_planted(malformed_game_file all
  [=[data/tibbolumo\.game:[0-9]+: no XML document: .*ScreenFlow.*ScreenFlo]=]
  [=[-DEDIT=data/tibbolumo.game|</ScreenFlow>|</ScreenFlo>]=])
