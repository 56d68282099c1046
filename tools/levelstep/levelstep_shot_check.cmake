# Runs levelstep with ARGS (a ;-list) whose steps draw the picture SHOT, and
# checks that the run succeeds, that SHOT is a binary PPM of 1024 x 768 and
# that it shows a colour matching COLOUR (a regular expression over six
# lower-case hex digits) somewhere.
file(REMOVE ${SHOT})
execute_process(COMMAND ${TOOL} ${ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "status ${status}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT EXISTS ${SHOT})
  message(FATAL_ERROR "no picture ${SHOT}")
endif()
file(SIZE ${SHOT} size)
# "P6\n1024 768\n255\n" and three bytes a pixel.
math(EXPR want "16 + 1024 * 768 * 3")
if(NOT size EQUAL want)
  message(FATAL_ERROR "${SHOT} has ${size} bytes, expected ${want}")
endif()
file(READ ${SHOT} header LIMIT 16)
if(NOT header STREQUAL "P6\n1024 768\n255\n")
  message(FATAL_ERROR "${SHOT} starts with '${header}'")
endif()
file(READ ${SHOT} pixels OFFSET 16 HEX)
if(NOT pixels MATCHES "${COLOUR}")
  message(FATAL_ERROR "${SHOT} does not show ${COLOUR}")
endif()
