# Runs the game for a few frames on SDL's disk audio driver and checks that
# what it played (the main theme, started at start-up) reached the file and
# is not silence.
# -DPROGRAM=<tibbolumo> -DOUTPUT=<raw file> -DHOME_DIR=<scratch folder>
# The theme starts once its stream is read and decoded, which takes a
# machine-dependent share of the first frames: the game runs again for
# longer until the file holds sound, or the longest run ended in silence.
set(ENV{SDL_AUDIODRIVER} disk)
set(ENV{SDL_DISKAUDIOFILE} ${OUTPUT})
set(ENV{VEXO_NO_DIALOGS} 1)
foreach(frames 90 360 1440)
  file(REMOVE ${OUTPUT})
  file(REMOVE_RECURSE ${HOME_DIR})
  file(MAKE_DIRECTORY ${HOME_DIR} ${HOME_DIR}/run)
  file(CHMOD ${HOME_DIR}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(ENV{VEXO_QUIT_AFTER_FRAMES} ${frames})
  set(ENV{XDG_DATA_HOME} ${HOME_DIR})
  # Its own published windows: the user's other games do not count.
  set(ENV{XDG_RUNTIME_DIR} ${HOME_DIR}/run)
  execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE status ERROR_VARIABLE errors TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the program ended with ${status}: ${errors}")
  endif()
  if(NOT EXISTS ${OUTPUT})
    message(FATAL_ERROR "no audio file written")
  endif()
  file(SIZE ${OUTPUT} size)
  if(size LESS 8192)
    message(FATAL_ERROR "only ${size} bytes of audio")
  endif()
  file(READ ${OUTPUT} samples HEX)
  if(samples MATCHES "[1-9a-f]")
    return()
  endif()
endforeach()
message(FATAL_ERROR "the audio file holds only silence after ${frames} frames")
