# The game's folders use one another in one direction (docs/game.md, "The
# folders and their order"): a file under ROOT/sources/ may include headers
# of its own folder and of folders ranked below it, never of a folder ranked
# above it or beside it. With no include running up or sideways, no two
# folders can include each other, directly or round a circle.
#
#   cmake -DROOT=DIR -DORDER=RANKS -P game_folders_check.cmake
#
# ROOT holds the tree's "sources/" folder. ORDER lists the ranks from the
# bottom up; a rank is one folder below sources/ or several joined by ","
# (peers, which stay out of each other's way). A subfolder belongs to the
# nearest folder of ORDER above it (Web/private to Web), unless that folder
# has subfolders of its own in ORDER (Game: its own files only); a file in a
# folder that ORDER does not place is a fault too, so that a new folder is
# given its place. Each fault is printed on a line of its own ("FILE
# includes HEADER: FOLDER may not use FOLDER"); the check fails when there is
# one.
#
# Within each folder of ACYCLIC (optional, folders of ORDER), the files use
# one another in one direction too: a header and its source are one part
# (Game/GameEntry.h and .cpp), and no part may reach itself again through the
# parts it includes. Each circle is named by the includes that close it, on
# one line ("FILE includes HEADER, FILE includes HEADER: the files of FOLDER
# include one another round a circle").
cmake_policy(VERSION 3.20)
if(NOT ROOT OR NOT ORDER)
  message(FATAL_ERROR "usage: cmake -DROOT=DIR -DORDER=RANKS [-DACYCLIC=FOLDERS] -P game_folders_check.cmake")
endif()

set(_rank 0)
set(_known "")
set(_order_text "")
foreach(_peers IN LISTS ORDER)
  string(REPLACE "," ";" _folders "${_peers}")
  foreach(_folder IN LISTS _folders)
    set(_rank_of_${_folder} ${_rank})
    list(APPEND _known ${_folder})
  endforeach()
  string(REPLACE "," ", " _peers_text "${_peers}")
  if(_order_text STREQUAL "")
    set(_order_text "${_peers_text}")
  else()
    string(APPEND _order_text " < ${_peers_text}")
  endif()
  math(EXPR _rank "${_rank} + 1")
endforeach()

# A folder of ORDER with subfolders of its own in ORDER (Game) places only
# its own files: a new subfolder beside those must be given its place.
foreach(_folder IN LISTS _known)
  foreach(_other IN LISTS _known)
    string(FIND "${_other}" "${_folder}/" _at)
    if(_at EQUAL 0)
      set(_parted_${_folder} TRUE)
    endif()
  endforeach()
endforeach()

# The folder of ORDER that a path below sources/ belongs to, or "" for none.
function(placed_folder path out)
  get_filename_component(_own "${path}" DIRECTORY)
  set(_dir "${_own}")
  while(NOT _dir STREQUAL "")
    if(_dir IN_LIST _known)
      if(_dir STREQUAL _own OR NOT _parted_${_dir})
        set(${out} "${_dir}" PARENT_SCOPE)
      else()
        set(${out} "" PARENT_SCOPE)
      endif()
      return()
    endif()
    get_filename_component(_dir "${_dir}" DIRECTORY)
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE _files RELATIVE "${ROOT}/sources" "${ROOT}/sources/*.h" "${ROOT}/sources/*.cpp")
list(SORT _files)
set(_faults "")
set(_fault_count 0)
set(_crossing 0)
foreach(_file IN LISTS _files)
  placed_folder("${_file}" _from)
  if(_from STREQUAL "")
    string(APPEND _faults "sources/${_file}: its folder has no place in the order (${_order_text})\n")
    math(EXPR _fault_count "${_fault_count} + 1")
    continue()
  endif()
  file(STRINGS "${ROOT}/sources/${_file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]sources/")
  foreach(_line IN LISTS _includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]sources/([^\">]*)[\">].*$" "\\1" _header "${_line}")
    placed_folder("${_header}" _to)
    if(_to STREQUAL _from)
      # An include within a folder: an edge between two parts of it.
      string(REGEX REPLACE "\\.[^./]*$" "" _part_from "${_file}")
      string(REGEX REPLACE "\\.[^./]*$" "" _part_to "${_header}")
      if(_from IN_LIST ACYCLIC AND NOT _part_from STREQUAL _part_to AND NOT DEFINED _edge_${_part_from}+${_part_to})
        set(_edge_${_part_from}+${_part_to} "sources/${_file} includes sources/${_header}")
        list(APPEND _uses_${_part_from} "${_part_to}")
        list(APPEND _parts "${_part_from}")
      endif()
      continue()
    endif()
    math(EXPR _crossing "${_crossing} + 1")
    if(_to STREQUAL "")
      string(APPEND _faults "sources/${_file} includes sources/${_header}: a folder with no place in the order\n")
      math(EXPR _fault_count "${_fault_count} + 1")
    elseif(NOT _rank_of_${_to} LESS _rank_of_${_from})
      string(APPEND _faults "sources/${_file} includes sources/${_header}: ${_from} may not use ${_to}\n")
      math(EXPR _fault_count "${_fault_count} + 1")
    endif()
  endforeach()
endforeach()

# The shortest circle through a part (the includes that close it, joined by
# ", "), or "" when the part does not reach itself again.
function(circle_through start out)
  set(_queue ${_uses_${start}})
  foreach(_next IN LISTS _queue)
    set(_came_${_next} "${start}")
  endforeach()
  while(_queue)
    list(POP_FRONT _queue _part)
    if(_part STREQUAL start)
      set(_text "")
      set(_to "${start}")
      while(TRUE)
        set(_from "${_came_${_to}}")
        if(_text STREQUAL "")
          set(_text "${_edge_${_from}+${_to}}")
        else()
          set(_text "${_edge_${_from}+${_to}}, ${_text}")
        endif()
        if(_from STREQUAL start)
          break()
        endif()
        set(_to "${_from}")
      endwhile()
      set(${out} "${_text}" PARENT_SCOPE)
      return()
    endif()
    foreach(_next IN LISTS _uses_${_part})
      if(NOT DEFINED _came_${_next})
        set(_came_${_next} "${_part}")
        list(APPEND _queue "${_next}")
      endif()
    endforeach()
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Each circle once: a part on a circle named already starts none of its own.
if(_parts)
  list(REMOVE_DUPLICATES _parts)
  list(SORT _parts)
endif()
set(_on_circles "")
foreach(_part IN LISTS _parts)
  if(_part IN_LIST _on_circles)
    continue()
  endif()
  circle_through("${_part}" _circle)
  if(_circle STREQUAL "")
    continue()
  endif()
  placed_folder("${_part}.h" _folder)
  string(APPEND _faults "${_circle}: the files of ${_folder} include one another round a circle\n")
  math(EXPR _fault_count "${_fault_count} + 1")
  string(REGEX MATCHALL "sources/[^ ,]*" _members "${_circle}")
  foreach(_member IN LISTS _members)
    string(REGEX REPLACE "^sources/(.*)\\.[^./]*$" "\\1" _member "${_member}")
    list(APPEND _on_circles "${_member}")
  endforeach()
endforeach()

list(LENGTH _files _file_count)
if(_fault_count GREATER 0)
  message(NOTICE "${_faults}")
  if(_fault_count EQUAL 1)
    set(_faults_text "1 fault breaks")
  else()
    set(_faults_text "${_fault_count} faults break")
  endif()
  message(FATAL_ERROR "${_faults_text} the folders' order (${_order_text}); "
                      "a lower folder tells a higher one through an interface or a signal of its own")
endif()
set(_circle_text "")
if(ACYCLIC)
  string(REPLACE ";" ", " _circle_text "${ACYCLIC}")
  set(_circle_text "; no circle of includes within ${_circle_text}")
endif()
message(STATUS "${_file_count} files, ${_crossing} includes between folders, all downward (${_order_text})${_circle_text}")
