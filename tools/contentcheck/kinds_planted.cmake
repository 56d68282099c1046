# Mistakes that load and play wrong, planted in a copy of the package, one
# row per kind: sounds and music that decode to the wrong thing, a level
# that can never be won, pictures and atlases that load and draw wrong,
# values out of the range the drawing takes, and a language of its own.
# `all` must name each with its file (and line) and its cause
# (vexo_content_planted is defined by contentcheck.cmake, read before this file).
#
# Each row "NAME|HOW|MEMBER|A|B|EXPECT", planted as content.planted.NAME:
#   edit   the first A in MEMBER becomes B ("{ANY}" in A: any text between two tags);
#   bytes  the bytes of MEMBER at offset A become the hex B;
#   copy   the member A is copied to MEMBER first (B unused).
set(_kinds_planted
  # Sounds and music: a module's default speed or tempo of 0, refused by the
  # module reader (it was held at 1 tick or 32 BPM, the song at another speed).
  "xm_speed_zero|bytes|data/music/game_theme.xm|76|0000|data/music/game_theme\\.xm: a default speed of 0 ticks a row \\(1 to 31 play\\)"
  "xm_tempo_zero|bytes|data/music/game_theme.xm|78|0000|data/music/game_theme\\.xm: a default tempo of 0 BPM \\(32 to 255 play\\)"
  # A level goal of 0: the level is never won.
  "level_goal_zero|edit|data/levels/level1.xml|<Property Name=\"starCountGoal\">{ANY}<string>{ANY}</string>|<Property Name=\"starCountGoal\"><string>0</string>|data/levels/level1\\.xml:[0-9]+: starCountGoal 0: the level can never be won \\(allowed: 1 to 100 monsters to collect\\)"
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
    if(_how STREQUAL "edit")
      vexo_content_planted(${_name} all "${_expect}" "-DEDIT=${_member}|${_a}|${_b}")
    elseif(_how STREQUAL "bytes")
      vexo_content_planted(${_name} all "${_expect}" "-DBYTES=${_member}|bytes|${_a}|${_b}")
    elseif(_how STREQUAL "copy")
      vexo_content_planted(${_name} all "${_expect}" "-DCOPY=${_a}|${_member}")
    else()
      message(FATAL_ERROR "kinds_planted.cmake: ${_name}: no way ${_how} to plant a fault")
    endif()
  endforeach()
endfunction()
vexo_kinds_planted(${_kinds_planted})
