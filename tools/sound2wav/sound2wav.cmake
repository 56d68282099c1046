# sound2wav [--static KIND | --stream KIND] INPUT OUTPUT: a sound decoded, or
# played through a DirectSound channel on the virtual clock, as a WAVE file.
add_executable(sound2wav ${CMAKE_CURRENT_LIST_DIR}/sound2wav.cpp)
target_link_libraries(sound2wav PRIVATE vexo)
set(_sounds ${PROJECT_SOURCE_DIR}/tests/data/sound)
foreach(_case "decode_stereo;;tone_s16_stereo.wav;tone_s16_stereo.wav;exact"
              "decode_8bit;;tone_u8_mono.wav;expected_u8_as_s16.wav;exact"
              "static_2d;--static 2D;tone_s16_stereo.wav;tone_s16_stereo.wav;prefix"
              "static_3d;--static 3D;tone_s16_stereo.wav;expected_left_on_both.wav;prefix"
              "stream_2d;--stream 2D;tone_s16_stereo.wav;tone_s16_stereo.wav;prefix"
              "missing;;no_such_sound.wav;;fail" "damaged;;list_first.wav;;fail"
              "static_missing;--static 2D;no_such_sound.wav;;fail" "bad_kind;--stream Quad;tone_u8_mono.wav;;fail"
              "decode_mp3_mono;;../mp3/m2_22050_mono.mp3;020022560000;header"
              "decode_mp3_stereo;;../mp3/m1_44100_joint.mp3;020044ac0000;header"
              "decode_xm;;../xm/effects.xm;../xm/effects.wav;exact"
              "stream_xm;--stream 2D;../xm/envelopes.xm;../xm/envelopes.wav;prefix")
  list(GET _case 0 _name)
  list(GET _case 1 _flag)
  list(GET _case 2 _input)
  list(GET _case 3 _expected)
  list(GET _case 4 _mode)
  if(NOT _mode STREQUAL "header")
    set(_expected ${_sounds}/${_expected})
  endif()
  add_test(NAME sound2wav.${_name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:sound2wav> "-DFLAG=${_flag}" -DINPUT=${_sounds}/${_input}
                   -DEXPECTED=${_expected} -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/sound2wav_${_name}.wav
                   -DMODE=${_mode} -P ${CMAKE_CURRENT_LIST_DIR}/sound2wav_check.cmake)
endforeach()
