# The level catalogue as the checks that play every level see it:
# vexo_catalogue_levels(OUT) sets OUT to the file names that
# content/data/levels/levels.list lists, in playing order (a level's number
# is its position there, from 1; its file data/levels/<name>.xml). The list
# is a dependency of the configuration: a level added to it gets its checks
# (the field checks of gameprobe.cmake, the balance checks of balance.cmake)
# at the next build.
include_guard(GLOBAL)
function(vexo_catalogue_levels out)
  set(_list ${PROJECT_SOURCE_DIR}/content/data/levels/levels.list)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_list})
  file(READ ${_list} _text)
  string(REGEX REPLACE "<!--([^-]|-[^-])*-->" "" _text "${_text}")
  string(REGEX MATCHALL "FileName=\"[^\"]*\"" _entries "${_text}")
  set(_names "")
  foreach(_entry ${_entries})
    string(REGEX REPLACE "^FileName=\"(.*)\"$" "\\1" _name "${_entry}")
    list(APPEND _names ${_name})
  endforeach()
  if(NOT _names)
    message(FATAL_ERROR "${_list} lists no level")
  endif()
  set(${out} ${_names} PARENT_SCOPE)
endfunction()
