# Values and references planted in a copy of the package: each a value the
# game reads but cannot play, or a name that leads nowhere, which `all` must
# name with the file, its line and what is allowed, in the game's own words
# (vexo_content_planted is defined by contentcheck.cmake, read before this file).
#
# The level files: a misspelt property, an environment word the game does
# not know, values outside what the game plays, an item outside the field,
# two items of one name, a cannon that lost its "Cannon", an empty value and
# a goal the level cannot give.
set(_level_values
  "starCountGaol|data/levels/level1.xml|<Property Name=\"starCountGoal\">|<Property Name=\"starCountGaol\">|data/levels/level1\\.xml:[0-9]+: Unknown property \"starCountGaol\" of the level \\(it has maxShapeCount, .*levelType\\)"
  "levelType|data/levels/level1.xml|<string>Day</string>|<string>Nigth</string>|data/levels/level1\\.xml:[0-9]+: Unknown levelType: \"Nigth\" \\(allowed: one of Day, Night, Underwater, Air\\)"
  "boundaries_height|data/levels/level1.xml|<Width>960</Width><Height>720</Height>|<Width>960</Width><Height>-720</Height>|data/levels/level1\\.xml:[0-9]+: Number out of range in Height of item \"BoundariesRectangle\": \"-720\" \\(allowed: a number above 0 and at most 1000000\\)"
  "gravity|data/levels/level1.xml|<Property Name=\"gravity\">{ANY}<string>{ANY}</string>|<Property Name=\"gravity\"><string>2000000000</string>|data/levels/level1\\.xml:[0-9]+: Number out of range in gravity: \"2000000000\" \\(allowed: an integer from -100 to 100\\)"
  "gravity_point|data/levels/level5.xml|<string>0.566</string>|<string>1e30</string>|data/levels/level5\\.xml:[0-9]+: Number out of range in gravity of item \"GravityPoint\": \"1e30\" \\(allowed: a number from -100 to 100\\)"
  "star_time|data/levels/level2.xml|<Property Name=\"starTime\">{ANY}<string>{ANY}</string>|<Property Name=\"starTime\"><string>1e30</string>|data/levels/level2\\.xml:[0-9]+: Number out of range in starTime: \"1e30\" \\(allowed: a number above 0 and at most 3600\\)"
  "star_score_empty|data/levels/level1.xml|<Property Name=\"starScore\">{ANY}<string>{ANY}</string>|<Property Name=\"starScore\"><string></string>|data/levels/level1\\.xml:[0-9]+: Bad number in starScore: \"\""
  "candy_outside|data/levels/level3.xml|<X>70.8</X><Y>650</Y>|<X>5000</X><Y>650</Y>|data/levels/level3\\.xml:[0-9]+: Item \"candy1\" at \\(5000, 650\\) lies outside the field \\(allowed: inside the BoundariesRectangle, \\(0, 0\\) to \\(960, 720\\), or above it\\)"
  "cannon_size|data/levels/level1.xml|<Width>72</Width><Height>36</Height>|<Width>-7200</Width><Height>-3600</Height>|data/levels/level1\\.xml:[0-9]+: Number out of range in Width of item \"LeftCannon\": \"-7200\" \\(allowed: a number above 0"
  "cannon_weight|data/levels/level1.xml|<Property Name=\"weight\"><string>1</string>|<Property Name=\"weight\"><string>-1</string>|data/levels/level1\\.xml:[0-9]+: Negative number in weight of item \"LeftCannon\": \"-1\""
  "cannon_misspelt|data/levels/level1.xml|<Item Name=\"RightCannon\">|<Item Name=\"RightCanon\">|data/levels/level1\\.xml:[0-9]+: Item \"RightCanon\" of the Cannons layer is neither a cannon"
  "item_named_twice|data/levels/level3.xml|<Item Name=\"candy2\">|<Item Name=\"candy1\">|data/levels/level3\\.xml:[0-9]+: Item \"candy1\" is named twice \\(first at line [0-9]+\\)"
  "decoration_scale|data/levels/level1.xml|<Scale><X>1.5</X>|<Scale><X>0</X>|data/levels/level1\\.xml:[0-9]+: Number out of range in Scale X of item \"cloud\": \"0\" \\(allowed: a number above 0"
  "goal_out_of_reach|data/levels/level6.xml|<string>4</string>|<string>30</string>|data/levels/level6\\.xml:[0-9]+: starCountGoal 30 is more monsters than the level can give \\(maxShapeCount 0: no candy comes, and its shapes give at most [0-9]+\\)"
)
# Each row "NAME|MEMBER|FROM|TO|EXPECT" planted as content.planted.PREFIXNAME
# (an empty TO removes FROM; a FROM of "-" removes the member).
function(vexo_values_planted prefix)
  foreach(_case IN LISTS ARGN)
    string(REPLACE "|" ";" _parts "${_case}")
    list(GET _parts 0 _name)
    list(GET _parts 1 _member)
    list(GET _parts 2 _from)
    list(GET _parts 3 _to)
    list(GET _parts 4 _expect)
    if(_from STREQUAL "-")
      vexo_content_planted(${prefix}${_name} all "${_expect}" "-DREMOVE=${_member}")
    else()
      vexo_content_planted(${prefix}${_name} all "${_expect}" "-DEDIT=${_member}|${_from}|${_to}")
    endif()
  endforeach()
endfunction()
vexo_values_planted(level_ ${_level_values})

# The other files' values and the references: each "NAME|MEMBER|FROM|TO|EXPECT"
# (an empty TO removes FROM; a FROM of "-" removes the member).
set(_other_values
  "camera_size|data/screens/menu.camera|Width=\"1024\" Height=\"768\"|Width=\"0\" Height=\"0\"|data/screens/menu\\.camera:[0-9]+: <CameraParallel> Width 0 is no size \\(allowed: a number above 0\\)"
  "field_width|data/sizes.xml|<GameField Width=\"960\"|<GameField Width=\"0\"|data/sizes\\.xml:[0-9]+: <GameField> Width \"0\" is no size \\(allowed: a number above 0\\)"
  "world|data/main.world|PixelsInMeter=\"30\"|PixelsInMeter=\"abc\"|data/main\\.world: does not load: physics::World::CreateFromResource: "
  "duration|data/mainmenu/pop.anim|Duration=\"0.6\"|Duration=\"-0.6\"|data/mainmenu/pop\\.anim:[0-9]+: Duration \"-0\\.6\" is no duration \\(allowed: a number of seconds from 0\\)"
  "colour|data/qrcode/qrcode.scene|Color=\"0 0 0\"|Color=\"black\"|data/qrcode/qrcode\\.scene:[0-9]+: .*: Color \"black\" is no colour \\(allowed: three or four numbers from 0 to 1\\)"
  "balance|data/balance.xml|Value=\"500000\"|Value=\"abc\"|data/balance\\.xml:[0-9]+: Property \"ZenPrice\": Value \"abc\" is no number \\(allowed: an integer\\)"
  "tutorial_target|data/tutorials/6.tutorial|Named rock1|Named rock9|data/tutorials/6\\.tutorial:[0-9]+: <Hint>: Highlight \"Any Obstacle Named rock9\": Named \"rock9\" is no shape of the level"
  "tutorial_query|data/tutorials/3.tutorial|Any Bubbled Character|Any Bubled Character|data/tutorials/3\\.tutorial:[0-9]+: <Hint>: Highlight \"Any Bubled Character\": word 2 \"Bubled\" is none of a colour, Bubbled, Frozen, Character, Monster, Obstacle"
  "tutorial_life_time|data/tutorials/6.tutorial|LifeTime=\"6\"|LifeTime=\"abc\"|data/tutorials/6\\.tutorial:[0-9]+: <Hint>: LifeTime \"abc\" is no number of seconds \\(allowed: a number from 0\\)"
  "tutorial_removed|data/tutorials/4.tutorial|-||data/levels/levels\\.list: Level \"level4\" \\(level 4\\) has no tutorial: data/tutorials/4\\.tutorial is not in the package"
  "code_exit|data/flow/tibbolumo.flow|<Exit Name=\"Credits\" Entry=\"Credits\"/>|<Exit Name=\"Credit\" Entry=\"Credits\"/>|data/flow/tibbolumo\\.flow:[0-9]+: Entry \"MainMenu\" has no Exit \"Credits\", which its screen class MainMenuScreen raises \\(sources/Game/Screens/MainMenuScreen\\.cpp:[0-9]+\\)"
  "flow_entry_twice|data/flow/tibbolumo.flow|<Entry Name=\"Credits\">|<Entry Name=\"Achievements\">|data/flow/tibbolumo\\.flow:[0-9]+: Entry \"Achievements\" is named twice"
  "flow_unknown_attribute|data/flow/tibbolumo.flow|<Flow Start=\"Splash\">|<Flow Start=\"Splash\" Colr=\"1\">|data/flow/tibbolumo\\.flow:[0-9]+: <Flow>: attribute Colr=\"1\" is not taken \\(no such attribute, or a value of another kind\\)"
  "flow_loading_without_path|data/flow/tibbolumo.flow| Path=\"data/screens/loading.screen\"||data/flow/tibbolumo\\.flow:[0-9]+: LoadingScreen \"Loading\" has no Path"
  "code_control|data/screens/finish_window.controls|<Button Name=\"ContinueButton\"|<Button Name=\"ContinueButon\"|sources/Game/Services/SceneNames\\.h:[0-9]+: the control \"ContinueButton\" the code asks for is in no controls file of the package"
)
vexo_values_planted("" ${_other_values})

# A level file edited since the build holds back the content checks (they
# read the package), but not the balance checks, which play each level from
# its file in content/: their fixture is fresh beside the level files, and
# fails for any other member.
vexo_content_planted(fresh_beside_levels fresh_beside_levels
  [=[fresh: [0-9]+ members copied from content/, each as its source is]=]
  "-DEDIT=data/levels/level3.xml|<Property Name=\"starTime\">{ANY}<string>{ANY}</string>|<Property Name=\"starTime\"><string>1234</string>" -DSTATUS=0)
vexo_content_planted(fresh_beside_levels_stale fresh_beside_levels
  [=[data\.pak: data/sounds/sounds\.xml differs from content/data/sounds/sounds\.xml: the package is older than its source]=]
  [=[-DEDIT=data/sounds/sounds.xml|<Sound Name="MonsterDied"|<Sound  Name="MonsterDied"]=])
