# sound2wav [--static KIND | --stream KIND] INPUT OUTPUT: a sound decoded, or
# played through a DirectSound channel on the virtual clock, as a WAVE file.
add_executable(sound2wav ${CMAKE_CURRENT_LIST_DIR}/sound2wav.cpp)
target_link_libraries(sound2wav PRIVATE vexo)
set(_sounds ${PROJECT_SOURCE_DIR}/tests/data/sound)
# sound2wav.NAME: runs the tool with FLAG (or none) on INPUT in
# tests/data/sound, writing sound2wav_NAME.wav, and checks it by MODE:
#   exact   the whole file equals EXPECTED (made by sox, see make_fixtures.sh);
#   prefix  EXPECTED's format and samples first, then only silence;
#   header  the channel count and rate bytes (hex, as stored) are EXPECTED,
#           and samples follow (an ".mp3" serves left and right even from
#           one channel, so it is written as stereo);
#   fail    exit status EXPECTED and a message: "sound2wav: " (status 1) or
#           the usage (status 2).
foreach(_case "decode_stereo;;tone_s16_stereo.wav;tone_s16_stereo.wav;exact"
              "decode_8bit;;tone_u8_mono.wav;expected_u8_as_s16.wav;exact"
              "static_2d;--static 2D;tone_s16_stereo.wav;tone_s16_stereo.wav;prefix"
              "static_3d;--static 3D;tone_s16_stereo.wav;expected_left_on_both.wav;prefix"
              "stream_2d;--stream 2D;tone_s16_stereo.wav;tone_s16_stereo.wav;prefix"
              "missing;;no_such_sound.wav;1;fail" "damaged;;list_first.wav;1;fail"
              "static_missing;--static 2D;no_such_sound.wav;1;fail" "bad_kind;--stream Quad;tone_u8_mono.wav;2;fail"
              "decode_mp3_mono;;../mp3/m2_22050_mono.mp3;020022560000;header"
              "decode_mp3_stereo;;../mp3/m1_44100_joint.mp3;020044ac0000;header"
              "decode_xm;;../xm/effects.xm;../xm/effects.wav;exact"
              "stream_xm;--stream 2D;../xm/envelopes.xm;../xm/envelopes.wav;prefix")
  list(GET _case 0 _name)
  list(GET _case 1 _flag)
  list(GET _case 2 _input)
  list(GET _case 3 _expected)
  list(GET _case 4 _mode)
  string(REPLACE " " ";" _flag "${_flag}")
  set(_output ${CMAKE_CURRENT_BINARY_DIR}/sound2wav_${_name}.wav)
  if(_mode STREQUAL "fail")
    set(_error "^sound2wav: ")
    if(_expected EQUAL 2)
      set(_error "^usage: sound2wav ")
    endif()
    set(_checks -DSTATUS=${_expected} "-DERROR=${_error}")
  elseif(_mode STREQUAL "header")
    set(_checks -DGOLDENS=${_output}=${_expected} -DCOMPARE=wave_layout)
  elseif(_mode STREQUAL "prefix")
    set(_checks -DGOLDENS=${_output}=${_sounds}/${_expected} -DCOMPARE=wave_samples)
  else()
    set(_checks -DGOLDENS=${_output}=${_sounds}/${_expected} -DORACLE=ON)
  endif()
  add_test(NAME sound2wav.${_name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:sound2wav> "-DARGS=${_flag};${_sounds}/${_input};${_output}"
                   ${_checks} -P ${PROJECT_SOURCE_DIR}/tools/support/golden_check.cmake)
endforeach()
