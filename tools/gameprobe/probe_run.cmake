include(${CMAKE_CURRENT_LIST_DIR}/../../tests/support/check_run.cmake)

# How the gameprobe checks run the probe: gameprobe_run(RUN ARGS ... [OUTPUT_FILE
# FILE] [SILENT]) runs TOOL with the list ARGS in the folder RUN, with user
# folders of its own there (XDG_DATA_HOME for the profile, XDG_RUNTIME_DIR),
# SDL's dummy sound device, no dialogs and software OpenGL. SILENT leaves the
# game without a sound device (SDL is asked for a driver it does not have),
# so it plays on its silent back end: for checks that read nothing of the
# sound and start many games, since closing SDL's dummy device waits for two
# of its buffers, a fifth of a second a game. It sets probe_status,
# probe_output (unless OUTPUT_FILE takes the standard output) and
# probe_errors, the last without the sound library's complaints about a
# machine without sound, which are not ours.
function(gameprobe_run run)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SILENT" "OUTPUT_FILE" "ARGS")
  file(MAKE_DIRECTORY ${run}/data ${run}/run)
  file(CHMOD ${run}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(ENV{XDG_DATA_HOME} ${run}/data)
  set(ENV{XDG_RUNTIME_DIR} ${run}/run)
  if(arg_SILENT)
    set(ENV{SDL_AUDIODRIVER} none)
  else()
    set(ENV{SDL_AUDIODRIVER} dummy)
  endif()
  set(ENV{VEXO_NO_DIALOGS} 1)
  set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
  if(arg_OUTPUT_FILE)
    execute_process(COMMAND ${TOOL} ${arg_ARGS} WORKING_DIRECTORY ${run}
                    RESULT_VARIABLE status OUTPUT_FILE ${arg_OUTPUT_FILE} ERROR_VARIABLE errors)
    set(output "")
  else()
    execute_process(COMMAND ${TOOL} ${arg_ARGS} WORKING_DIRECTORY ${run}
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  endif()
  string(REGEX REPLACE "ALSA lib [^\n]*\n" "" errors "${errors}")
  set(probe_status "${status}" PARENT_SCOPE)
  set(probe_output "${output}" PARENT_SCOPE)
  set(probe_errors "${errors}" PARENT_SCOPE)
endfunction()

# gameprobe_checked_run(RUN ARGS ... [SILENT]): gameprobe_run, then the run's
# status and error text checked against STATUS and ERROR (tests/support/
# check_run.cmake), its standard output left in probe_output.
function(gameprobe_checked_run run)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SILENT" "" "ARGS")
  set(silent "")
  if(arg_SILENT)
    set(silent SILENT)
  endif()
  gameprobe_run(${run} ${silent} ARGS ${arg_ARGS})
  vexo_check_run("gameprobe ${arg_ARGS}" "${probe_status}" "${probe_output}" "${probe_errors}")
  set(probe_output "${probe_output}" PARENT_SCOPE)
endfunction()

# gameprobe_relative_lines(OUTPUT RESULT): the probe's OUTPUT with every
# line's frame counted from the frame of its "level N start" line ("before"
# for the lines before it), into RESULT: how many frames pass before a level
# starts depends on how fast its pictures load.
function(gameprobe_relative_lines output result)
  if(NOT output MATCHES "(^|\n)([0-9]+) level [0-9]+ start\n")
    message(FATAL_ERROR "no level start in:\n${output}")
  endif()
  set(start ${CMAKE_MATCH_2})
  string(REGEX REPLACE "\n$" "" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(relative "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([0-9]+) (.*)$")
      message(FATAL_ERROR "not a probe line: ${line}")
    endif()
    set(text "${CMAKE_MATCH_2}")
    if(CMAKE_MATCH_1 LESS start)
      string(APPEND relative "before ${text}\n")
    else()
      math(EXPR frame "${CMAKE_MATCH_1} - ${start}")
      string(APPEND relative "${frame} ${text}\n")
    endif()
  endforeach()
  set(${result} "${relative}" PARENT_SCOPE)
endfunction()
