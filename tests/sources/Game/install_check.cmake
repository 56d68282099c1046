# The installed game: `cmake --install BUILD --prefix WORK/prefix` puts the
# program, its data package, the fonts' licence, the desktop entry and the
# icons under the prefix; the installed program, started through its link
# in bin/ from a folder of its own (not the build's), runs a few frames
# (VEXO_QUIT_AFTER_FRAMES) and ends with status 0.
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ended with ${status}:\n${output}${errors}")
endif()
foreach(file bin/tibbolumo lib/tibbolumo/tibbolumo lib/tibbolumo/tibbolumo-game lib/tibbolumo/data.pak
             lib/tibbolumo/fonts/DejaVuSans.ttf
             share/doc/tibbolumo/LICENSE.DejaVu share/applications/tibbolumo.desktop
             share/icons/hicolor/256x256/apps/tibbolumo.png share/icons/hicolor/48x48/apps/tibbolumo.png)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the install has no ${file}")
  endif()
endforeach()
file(READ ${prefix}/share/applications/tibbolumo.desktop entry)
foreach(line "Type=Application" "Exec=tibbolumo" "Icon=tibbolumo" "Categories=[^\n]*Game;")
  if(NOT entry MATCHES "(^|\n)${line}")
    message(FATAL_ERROR "the desktop entry has no line ${line}:\n${entry}")
  endif()
endforeach()
# The icons are PNG pictures of their sizes (the width and height words of
# the IHDR chunk).
foreach(size 256 48)
  file(READ ${prefix}/share/icons/hicolor/${size}x${size}/apps/tibbolumo.png head LIMIT 24 HEX)
  math(EXPR hex "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hex}" 2 -1 hex)
  string(LENGTH "${hex}" length)
  while(length LESS 8)
    set(hex "0${hex}")
    string(LENGTH "${hex}" length)
  endwhile()
  if(NOT head MATCHES "^89504e470d0a1a0a0000000d49484452${hex}${hex}$")
    message(FATAL_ERROR "the ${size} icon is not a ${size} x ${size} PNG: ${head}")
  endif()
endforeach()
# Started from elsewhere, with its own user folders.
file(MAKE_DIRECTORY ${WORK}/elsewhere ${WORK}/home ${WORK}/home/run)
file(CHMOD ${WORK}/home/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{XDG_DATA_HOME} ${WORK}/home)
set(ENV{XDG_RUNTIME_DIR} ${WORK}/home/run)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{VEXO_NO_DIALOGS} 1)
set(ENV{VEXO_QUIT_AFTER_FRAMES} 90)
execute_process(COMMAND ${prefix}/bin/tibbolumo WORKING_DIRECTORY ${WORK}/elsewhere
                RESULT_VARIABLE status ERROR_VARIABLE errors TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed program ended with ${status}: ${errors}")
endif()
