# gameprobe.elements.WxH: the "state" of the test level elements.xml (a red
# candy in one soap bubble, a yellow one in two, a blue one in an ice cube, a
# plain purple one and a gravity point at the middle of the field), played as
# level 7 at WIDTH x HEIGHT. Each candy's line ends with what it carries
# ("bubbled", "bubbled 2", "frozen", nothing for a plain candy) after the
# fields every line has; the gravity point is drawn where the field's middle
# is, within a pixel, and stays there while the shapes move.
include(${CMAKE_CURRENT_LIST_DIR}/probe_run.cmake)
file(REMOVE_RECURSE ${WORK})
set(STATUS 0)
set(ERROR "")
set(args --level 7 --level-file ${LEVEL_FILE} --size ${WIDTH}x${HEIGHT} wait:level state frames:60 state)
gameprobe_checked_run(${WORK} ARGS ${args})
set(output "${probe_output}")

set(number "-?[0-9]+[.][0-9]")
set(fields "[0-9]+ candy ([a-z]+) ${number} ${number} ${number} [01]")
string(REGEX MATCHALL "[0-9]+ shape ${fields}[^\n]*\n" shapes "${output}")
set(seen "")
foreach(line ${shapes})
  if(NOT line MATCHES "^[0-9]+ shape ${fields}( bubbled| bubbled 2| frozen)?\n$")
    message(FATAL_ERROR "gameprobe ${args}: a shape line with an unknown ending: ${line}")
  endif()
  list(APPEND seen "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
endforeach()
# Both states list the five candies in the level's order with their marks.
set(expected "red bubbled;yellow bubbled 2;blue frozen;purple;red")
if(NOT seen STREQUAL "${expected};${expected}")
  message(FATAL_ERROR "gameprobe ${args}: the candies read\n${seen}\nnot twice\n${expected}\n${output}")
endif()

# A client-pixel value rounded to a whole pixel (values carry one decimal).
function(whole value out)
  string(REGEX REPLACE "[.]([0-9])$" "\\1" tenths "${value}")
  math(EXPR rounded "(${tenths} + 5) / 10")
  set(${out} ${rounded} PARENT_SCOPE)
endfunction()
string(REGEX MATCHALL "[0-9]+ field ${number} ${number} ${number} ${number}\n" fields_lines "${output}")
string(REGEX MATCHALL "[0-9]+ gravity ${number} ${number}\n" gravity_lines "${output}")
list(LENGTH fields_lines field_count)
list(LENGTH gravity_lines gravity_count)
if(NOT field_count EQUAL 2 OR NOT gravity_count EQUAL 2)
  message(FATAL_ERROR "gameprobe ${args}: not one field and one gravity line per state:\n${output}")
endif()
foreach(index 0 1)
  list(GET fields_lines ${index} field)
  list(GET gravity_lines ${index} gravity)
  string(REGEX MATCH "field (${number}) (${number}) (${number}) (${number})" _ "${field}")
  foreach(i 1 2 3 4)
    whole("${CMAKE_MATCH_${i}}" f${i})
  endforeach()
  string(REGEX MATCH "gravity (${number}) (${number})" _ "${gravity}")
  whole("${CMAKE_MATCH_1}" gx)
  whole("${CMAKE_MATCH_2}" gy)
  math(EXPR dx "2 * ${gx} - (2 * ${f1} + ${f3})")
  math(EXPR dy "2 * ${gy} - (2 * ${f2} + ${f4})")
  # Twice the distance, each value rounded: within a pixel and the rounding.
  if(dx GREATER 4 OR dx LESS -4 OR dy GREATER 4 OR dy LESS -4)
    message(FATAL_ERROR "gameprobe ${args}: the gravity point ${gravity} is not the middle of ${field}")
  endif()
endforeach()
