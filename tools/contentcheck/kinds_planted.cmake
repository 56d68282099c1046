# Mistakes that load and play wrong, planted in a copy of the package, one
# row per kind: sounds and music that decode to the wrong thing, a level
# that can never be won, pictures and atlases that load and draw wrong,
# values out of the range the drawing takes, and a language of its own.
# `all` must name each with its file (and line) and its cause
# (vexo_content_planted is defined by contentcheck.cmake, read before this file).
#
# Each row "NAME|HOW|MEMBER|A|B|EXPECT[|STATUS]", planted as content.planted.NAME
# (`all` ends with STATUS, 1 unless given):
#   edit   the first A in MEMBER becomes B ("{ANY}" in A: any text between two tags);
#   copy   the member A is copied to MEMBER first (B unused);
#   bytes, scale, grey (tools/contentcheck/plant_bytes.py): the bytes of
#          MEMBER at offset A become the hex B; the PNG picture MEMBER drawn
#          A times larger; the PNG picture MEMBER saved grey without alpha.
set(_kinds_planted
  # Sounds and music: a module's default speed or tempo of 0, refused by the
  # module reader (it was held at 1 tick or 32 BPM, the song at another speed).
  "xm_speed_zero|bytes|data/music/game_theme.xm|76|0000|data/music/game_theme\\.xm: a default speed of 0 ticks a row \\(1 to 31 play\\)"
  "xm_tempo_zero|bytes|data/music/game_theme.xm|78|0000|data/music/game_theme\\.xm: a default tempo of 0 BPM \\(32 to 255 play\\)"
  # A level goal of 0: the level is never won.
  "level_goal_zero|edit|data/levels/level1.xml|<Property Name=\"starCountGoal\">{ANY}<string>{ANY}</string>|<Property Name=\"starCountGoal\"><string>0</string>|data/levels/level1\\.xml:[0-9]+: starCountGoal 0: the level can never be won \\(allowed: 1 to 100 monsters to collect\\)"
  # Pictures that load and draw wrong: the windows' picture saved at 200 %,
  # the candies' sheet saved grey without alpha, the red monster's atlas
  # over the blue one's picture, a frame named twice.
  "atlas_picture_scaled|scale|data/windows/windows.png|2||data/windows/windows\\.png: 1920 x 816 pixels, 2 times the 960 x 408 that the frames of data/windows/windows\\.atlas reach \\(data/windows/windows\\.atlas:[0-9]+ TextureSrc\\): a picture saved at another scale than the atlas"
  "atlas_picture_grey|grey|data/monsters/normal.png|||data/monsters/normal\\.png: a grey picture without alpha \\(data/monsters/normal\\.atlas:[0-9]+ TextureSrc\\), for data/monsters/normal\\.atlas, whose frames are named for colours \\(\"_normal_red_000\", \"_normal_red_001\", \\.\\.\\.\\): its frames draw grey, on black squares where they should be clear"
  "atlas_other_colour|edit|data/monsters/monster_red.atlas|TextureSrc=\"data/monsters/monster_red\"|TextureSrc=\"data/monsters/monster_blue\"|data/monsters/monster_red\\.atlas:[0-9]+: <Atlas>: TextureSrc \"data/monsters/monster_blue\" is a blue picture, and the atlas is the red one's: its frames draw blue"
  "atlas_frame_twice|edit|data/windows/windows.atlas|<Frame Name=\"muted\"|<Frame Name=\"music\"|data/windows/windows\\.atlas:[0-9]+: Frame \"music\" is named twice \\(first at line [0-9]+\\): the game draws only the first"
  # Values out of the range the drawing takes: a veil's opacity in percent,
  # a font's outline colour in 0-255, a button beyond the screen's right
  # edge, a title wider than its panel, a score's symbols without a digit.
  "opacity_percent|edit|data/screens/pause_window.scene|Opacity=\"0.6\"|Opacity=\"60\"|data/screens/pause_window\\.scene:[0-9]+: Plane \"Fade\": Opacity \"60\" is no opacity \\(allowed: a number from 0, clear, to 1, opaque\\)"
  "font_outline_bytes|edit|data/fonts/gui_score.font|OutlineColor=\"0.22 0.12 0.4\"|OutlineColor=\"255 255 128\"|data/fonts/gui_score\\.font:[0-9]+: [^:]*: OutlineColor \"255 255 128\" is no colour \\(allowed: three or four numbers from 0 to 1\\)"
  "control_outside|edit|data/screens/pause_window.scene|Frame=\"button_green\" Size=\"160 72\" Position=\"682 180\"|Frame=\"button_green\" Size=\"160 72\" Position=\"1682 180\"|data/screens/pause_window\\.scene:[0-9]+: the node \"Back\" of the control \"Back\" \\(data/screens/pause_window\\.controls:[0-9]+\\) lies at \\(1602, 144\\) to \\(1762, 216\\), outside the screen: data/screens/game\\.camera shows 0\\.\\.1024 x 0\\.\\.768, and the player cannot reach it"
  "title_past_panel|edit|data/strings/en.strings|<Phrase Name=\"Title\" Value=\"Paused\"/>|<Phrase Name=\"Title\" Value=\"Paused for a while: the candies wait for you to come back now\"/>|data/screens/pause_window\\.scene:[0-9]+: Text \"Title\" \\(\"Pause/Title\" of data/strings/en\\.strings\\) is [0-9.]+ pixels wide, from x -?[0-9.]+ to [0-9.]+, past its panel \"Panel\" \\(x 212 to 812\\)"
  "symbols_without_digit|edit|data/fonts/score.symdict|Value=\"0123456789|Value=\"012345689|data/fonts/score\\.symdict:[0-9]+: [^:]*: Value \"012345689:\\.,/\\+-x \" lacks the digit \"7\": a number drawn in it loses them \\(allowed: all ten digits, or none\\)"
)
# A member no check reads: a level file's backup left beside it.
list(APPEND _kinds_planted
  "member_unread|copy|data/levels/level3.xml.bak|data/levels/level3.xml||data/levels/level3\\.xml\\.bak: no check reads it: nothing the checks read names it, and its kind is none the check reads by itself"
)
# A language of its own: its strings file under the language's name, which
# the game never reads; and under the name the game file gives, which the
# check reads and says it holds (the run passes: a last column of 0).
list(APPEND _kinds_planted
  "language_own_name|copy|de/data/strings/de.strings|data/strings/en.strings||de/data/strings/de\\.strings: the game never reads it: in the language \"de\" it reads the strings files the game file names \\(data/strings/en\\.strings at data/tibbolumo\\.game:[0-9]+\\) from de/ in their place: name it de/data/strings/en\\.strings"
  "language_held|copy|de/data/strings/en.strings|data/strings/en.strings||members: each of the [0-9]+ members of the package read by a check .*. languages besides the plain files: de \\(1 member, its phrases in de/data/strings/en\\.strings\\)|0"
)
function(vexo_kinds_planted)
  foreach(_case IN LISTS ARGN)
    string(REPLACE "|" ";" _parts "${_case}")
    list(GET _parts 0 _name)
    list(GET _parts 1 _how)
    list(GET _parts 2 _member)
    list(GET _parts 3 _a)
    list(GET _parts 4 _b)
    list(GET _parts 5 _expect)
    set(_status)
    list(LENGTH _parts _count)
    if(_count GREATER 6)
      list(GET _parts 6 _code)
      set(_status -DSTATUS=${_code})
    endif()
    if(_how STREQUAL "edit")
      vexo_content_planted(${_name} all "${_expect}" "-DEDIT=${_member}|${_a}|${_b}" ${_status})
    elseif(_how STREQUAL "copy")
      vexo_content_planted(${_name} all "${_expect}" "-DCOPY=${_a}|${_member}" ${_status})
    elseif(_how MATCHES "^(bytes|scale|grey)$")
      set(_bytes "${_member}|${_how}")
      foreach(_part ${_a} ${_b})
        string(APPEND _bytes "|${_part}")
      endforeach()
      vexo_content_planted(${_name} all "${_expect}" "-DBYTES=${_bytes}" ${_status})
    else()
      message(FATAL_ERROR "kinds_planted.cmake: ${_name}: no way ${_how} to plant a fault")
    endif()
  endforeach()
endfunction()
vexo_kinds_planted(${_kinds_planted})
