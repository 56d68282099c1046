# One fault planted in a copy of the data package, which the content check
# must find and name:
#
#   cmake -DTOOL=contentcheck -DPAK=data.pak -DWORK=DIR -DCHECK=NAME
#         [-DCOPY=MEMBER|TO] [-DADD=FILE|MEMBER] [-DEDIT=MEMBER|FROM|TO] [-DREMOVE=MEMBER]
#         [-DBYTES=MEMBER|noise|SIZE, MEMBER|cut|SIZE, MEMBER|bytes|OFFSET|HEX
#                  or MEMBER|text|FROM|TO]
#         -DEXPECT=REGEX;... [-DONCE=REGEX;...] [-DREJECT=REGEX;...] -P planted_check.cmake
#
# The package is unpacked into WORK; COPY copies the member MEMBER (below
# "common/") to TO first (a language folder's file, a picture in place of
# another), ADD puts the file FILE in as the member MEMBER (a file made by
# another program, in place of the member or beside it), EDIT replaces the first FROM in the member MEMBER with TO
# ("{ANY}" in FROM matches any text between two tags),
# REMOVE deletes a member, BYTES changes a member's bytes
# (tools/contentcheck/plant_bytes.py: noise of SIZE bytes, the first SIZE
# bytes kept, the bytes at OFFSET replaced, or a text replaced by one of its
# length, in a file of binary data); the copy is packed again and
# `contentcheck --pak COPY CHECK` run over it. The check
# fails unless the run ends with status STATUS (1 unless given) and its
# output matches every regular expression of EXPECT, each expression of ONCE
# on exactly one line (a fault named once, not again by what it spoils) and
# none of REJECT (a consequence named as a fault of its own, a false one).
cmake_policy(VERSION 3.20)
foreach(_var TOOL PAK WORK CHECK EXPECT)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "planted_check.cmake: ${_var} not given")
  endif()
endforeach()
if(NOT DEFINED STATUS)
  set(STATUS 1)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/unpacked)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${PAK} WORKING_DIRECTORY ${WORK}/unpacked RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${PAK}")
endif()

if(DEFINED COPY)
  string(REPLACE "|" ";" _copy "${COPY}")
  list(GET _copy 0 _from)
  list(GET _copy 1 _to)
  if(NOT EXISTS ${WORK}/unpacked/common/${_from})
    message(FATAL_ERROR "the package has no ${_from}")
  endif()
  get_filename_component(_folder ${WORK}/unpacked/common/${_to} DIRECTORY)
  file(MAKE_DIRECTORY ${_folder})
  file(COPY_FILE ${WORK}/unpacked/common/${_from} ${WORK}/unpacked/common/${_to})
endif()

if(DEFINED ADD)
  string(REPLACE "|" ";" _add "${ADD}")
  list(GET _add 0 _from)
  list(GET _add 1 _to)
  get_filename_component(_folder ${WORK}/unpacked/common/${_to} DIRECTORY)
  file(MAKE_DIRECTORY ${_folder})
  file(COPY_FILE ${_from} ${WORK}/unpacked/common/${_to})
endif()

if(DEFINED EDIT)
  string(REPLACE "|" ";" _edit "${EDIT}")
  list(LENGTH _edit _parts)
  if(_parts LESS 2)
    message(FATAL_ERROR "EDIT is MEMBER|FROM|TO: ${EDIT}")
  endif()
  list(GET _edit 0 _member)
  list(GET _edit 1 _from)
  set(_to "")
  if(_parts GREATER 2)
    list(GET _edit 2 _to)
  endif()
  set(_file ${WORK}/unpacked/common/${_member})
  if(NOT EXISTS ${_file})
    message(FATAL_ERROR "the package has no ${_member}")
  endif()
  file(READ ${_file} _text)
  # "{ANY}" in FROM stands for any text between two tags (a value, the line
  # break between them), so that a planted value does not lean on the one
  # the content holds today.
  string(FIND "${_from}" "{ANY}" _any)
  if(NOT _any EQUAL -1)
    string(REGEX REPLACE "([][+.*?()^$\\|])" "\\\\\\1" _pattern "${_from}")
    string(REPLACE "{ANY}" "[^<]*" _pattern "${_pattern}")
    string(REGEX MATCH "${_pattern}" _match "${_text}")
    if(_match STREQUAL "")
      message(FATAL_ERROR "${_member} holds no '${_from}' to change")
    endif()
    set(_from "${_match}")
  endif()
  string(FIND "${_text}" "${_from}" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "${_member} holds no '${_from}' to change")
  endif()
  string(LENGTH "${_from}" _length)
  string(SUBSTRING "${_text}" 0 ${_at} _before)
  math(EXPR _after_at "${_at} + ${_length}")
  string(SUBSTRING "${_text}" ${_after_at} -1 _after)
  file(WRITE ${_file} "${_before}${_to}${_after}")
endif()
if(DEFINED REMOVE)
  if(NOT EXISTS ${WORK}/unpacked/common/${REMOVE})
    message(FATAL_ERROR "the package has no ${REMOVE}")
  endif()
  file(REMOVE ${WORK}/unpacked/common/${REMOVE})
endif()

if(DEFINED BYTES)
  string(REPLACE "|" ";" _bytes "${BYTES}")
  list(POP_FRONT _bytes _member)
  if(NOT EXISTS ${WORK}/unpacked/common/${_member})
    message(FATAL_ERROR "the package has no ${_member}")
  endif()
  execute_process(COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/plant_bytes.py ${WORK}/unpacked/common/${_member} ${_bytes}
                  RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "cannot change the bytes of ${_member}")
  endif()
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${WORK}/planted.pak --format=zip common
                WORKING_DIRECTORY ${WORK}/unpacked RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "cannot pack the planted package")
endif()
# CHECK: a check, or several joined by "," (a correct edit of a member runs
# every check but "fresh", which names the member as edited).
string(REPLACE "," ";" _checks "${CHECK}")
execute_process(COMMAND ${TOOL} --pak ${WORK}/planted.pak ${_checks}
                RESULT_VARIABLE _status OUTPUT_VARIABLE _output ERROR_VARIABLE _errors)
message("${_output}${_errors}")
if(NOT _status EQUAL STATUS)
  message(FATAL_ERROR "contentcheck ${CHECK} over the planted fault ended with status ${_status}, not ${STATUS}")
endif()
foreach(_expected IN LISTS EXPECT)
  if(NOT _output MATCHES "${_expected}")
    message(FATAL_ERROR "contentcheck ${CHECK} did not name the planted fault: no line matches\n${_expected}")
  endif()
endforeach()
string(REPLACE "\n" ";" _lines "${_output}")
foreach(_once IN LISTS ONCE)
  set(_count 0)
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "${_once}")
      math(EXPR _count "${_count} + 1")
    endif()
  endforeach()
  if(NOT _count EQUAL 1)
    message(FATAL_ERROR "contentcheck ${CHECK} named the planted fault on ${_count} lines, not once:\n${_once}")
  endif()
endforeach()
foreach(_rejected IN LISTS REJECT)
  if(_output MATCHES "${_rejected}")
    message(FATAL_ERROR "contentcheck ${CHECK} named what the planted fault spoils as a fault of its own:\n${_rejected}")
  endif()
endforeach()
