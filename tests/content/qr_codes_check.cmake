# content.qr_codes: the QR codes that menupics draws read back, through
# zbarimg (Debian's zbar-tools), as the texts they were made of: texts that
# fill each version from 1 to 10 to the last byte and one byte more, a text
# in UTF-8 beyond ASCII, and the store link of the game's platform settings;
# a text too long for version 10 is refused (status 1, with the reason).
#   cmake -DMENUPICS=... -DPLATFORM=.../platform_specific.xml -DWORK=... -P qr_codes_check.cmake
find_program(ZBARIMG zbarimg)
if(NOT ZBARIMG)
  message(FATAL_ERROR "zbarimg not found (bash scripts/deps.sh installs zbar-tools)")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# The bytes each version holds at level M in byte mode.
set(_capacities 14 26 42 62 84 106 122 152 180 213)
set(_texts "")
set(_pattern "https://example.org/tibbolumo/?level=7&seed=1234567890-abcdefghijklmnopqrstuvwxyz")
string(REPEAT "${_pattern}" 4 _long)
foreach(_capacity ${_capacities})
  string(SUBSTRING "${_long}" 0 ${_capacity} _full)
  list(APPEND _texts "${_full}")
  math(EXPR _more "${_capacity} + 1")
  if(_more LESS 214)
    string(SUBSTRING "${_long}" 0 ${_more} _over)
    list(APPEND _texts "${_over}")
  endif()
endforeach()
list(APPEND _texts "Zürich, Málaga, Kraków: 3 € a candy")
file(READ ${PLATFORM} _platform)
string(REGEX MATCH "<StoreLink Url=\"([^\"]*)\"" _ "${_platform}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "no store link in ${PLATFORM}")
endif()
list(APPEND _texts "${CMAKE_MATCH_1}")

set(_index 0)
set(_faults "")
foreach(_text IN LISTS _texts)
  math(EXPR _index "${_index} + 1")
  set(_picture ${WORK}/code${_index}.png)
  execute_process(COMMAND ${MENUPICS} --qr "${_text}" ${_picture} RESULT_VARIABLE _made ERROR_VARIABLE _error)
  if(NOT _made EQUAL 0)
    string(APPEND _faults "menupics refused \"${_text}\" (status ${_made}): ${_error}\n")
    continue()
  endif()
  execute_process(COMMAND ${ZBARIMG} --quiet --raw ${_picture} RESULT_VARIABLE _read OUTPUT_VARIABLE _decoded
                  ERROR_QUIET)
  string(REGEX REPLACE "\n$" "" _decoded "${_decoded}")
  if(NOT _read EQUAL 0 OR NOT _decoded STREQUAL _text)
    string(APPEND _faults "code${_index}.png (${_text}) reads as \"${_decoded}\" (zbarimg status ${_read})\n")
  endif()
endforeach()

string(REPEAT "x" 214 _too_long)
execute_process(COMMAND ${MENUPICS} --qr "${_too_long}" ${WORK}/too_long.png RESULT_VARIABLE _made
                ERROR_VARIABLE _error)
if(NOT _made EQUAL 1 OR NOT _error MATCHES "does not fit")
  string(APPEND _faults "a text of 214 bytes was not refused (status ${_made}: ${_error})\n")
endif()

if(_faults)
  message(FATAL_ERROR "${_faults}")
endif()
list(LENGTH _texts _count)
message(STATUS "${_count} codes read back as their texts")
