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
  "gravity|data/levels/level1.xml|<string>10</string>|<string>2000000000</string>|data/levels/level1\\.xml:[0-9]+: Number out of range in gravity: \"2000000000\" \\(allowed: an integer from -100 to 100\\)"
  "gravity_point|data/levels/level5.xml|<string>0.566</string>|<string>1e30</string>|data/levels/level5\\.xml:[0-9]+: Number out of range in gravity of item \"GravityPoint\": \"1e30\" \\(allowed: a number from -100 to 100\\)"
  "star_time|data/levels/level2.xml|<string>24</string>|<string>1e30</string>|data/levels/level2\\.xml:[0-9]+: Number out of range in starTime: \"1e30\" \\(allowed: a number above 0 and at most 3600\\)"
  "star_score_empty|data/levels/level1.xml|<string>4000</string>|<string></string>|data/levels/level1\\.xml:[0-9]+: Bad number in starScore: \"\""
  "candy_outside|data/levels/level3.xml|<X>70.8</X><Y>650</Y>|<X>5000</X><Y>650</Y>|data/levels/level3\\.xml:[0-9]+: Item \"candy1\" at \\(5000, 650\\) lies outside the field \\(allowed: inside the BoundariesRectangle, \\(0, 0\\) to \\(960, 720\\)\\)"
  "cannon_size|data/levels/level1.xml|<Width>72</Width><Height>36</Height>|<Width>-7200</Width><Height>-3600</Height>|data/levels/level1\\.xml:[0-9]+: Number out of range in Width of item \"LeftCannon\": \"-7200\" \\(allowed: a number above 0"
  "cannon_weight|data/levels/level1.xml|<Property Name=\"weight\"><string>1</string>|<Property Name=\"weight\"><string>-1</string>|data/levels/level1\\.xml:[0-9]+: Negative number in weight of item \"LeftCannon\": \"-1\""
  "cannon_misspelt|data/levels/level1.xml|<Item Name=\"RightCannon\">|<Item Name=\"RightCanon\">|data/levels/level1\\.xml:[0-9]+: Item \"RightCanon\" of the Cannons layer is neither a cannon"
  "item_named_twice|data/levels/level3.xml|<Item Name=\"candy2\">|<Item Name=\"candy1\">|data/levels/level3\\.xml:[0-9]+: Item \"candy1\" is named twice \\(first at line [0-9]+\\)"
  "decoration_scale|data/levels/level1.xml|<Scale><X>1.5</X>|<Scale><X>0</X>|data/levels/level1\\.xml:[0-9]+: Number out of range in Scale X of item \"cloud\": \"0\" \\(allowed: a number above 0"
  "goal_out_of_reach|data/levels/level6.xml|<string>4</string>|<string>30</string>|data/levels/level6\\.xml:[0-9]+: starCountGoal 30 is more monsters than the level can give \\(maxShapeCount 0: no candy comes, and its shapes give at most [0-9]+\\)"
)
foreach(_case IN LISTS _level_values)
  string(REPLACE "|" ";" _parts "${_case}")
  list(GET _parts 0 _name)
  list(GET _parts 1 _member)
  list(GET _parts 2 _from)
  list(GET _parts 3 _to)
  list(GET _parts 4 _expect)
  vexo_content_planted(level_${_name} all "${_expect}" "-DEDIT=${_member}|${_from}|${_to}")
endforeach()
