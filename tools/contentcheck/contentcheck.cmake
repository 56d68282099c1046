# contentcheck [--pak FILE] [--tree DIR] CHECK...: the content of the data
# package checked against what the game and the content ask of it
# (tools/contentcheck/contentcheck.cpp).
add_executable(contentcheck ${CMAKE_CURRENT_LIST_DIR}/contentcheck.cpp ${CMAKE_CURRENT_LIST_DIR}/contentcheck_names.cpp)
target_link_libraries(contentcheck PRIVATE tibbolumo_game vexo_test_support LibXml2::LibXml2 PkgConfig::LIBZIP)
add_dependencies(contentcheck content_package)

# content.CHECK: each check over the build's package, labelled "content"
# (ctest -L content). content.fresh comes first wherever another is run: a
# package older than content/ would be checked in place of its sources.
add_test(NAME content.fresh COMMAND contentcheck fresh)
set_tests_properties(content.fresh PROPERTIES LABELS content FIXTURES_SETUP content_fresh)
foreach(_check levels sounds strings pictures)
  add_test(NAME content.${_check} COMMAND contentcheck ${_check})
  set_tests_properties(content.${_check} PROPERTIES LABELS content FIXTURES_REQUIRED content_fresh TIMEOUT 300)
endforeach()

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
