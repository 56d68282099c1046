# picture2pam INPUT OUTPUT: a picture through the engine's picture loader to PAM.
add_executable(picture2pam ${CMAKE_CURRENT_LIST_DIR}/picture2pam.cpp)
target_link_libraries(picture2pam PRIVATE vexo)
set(_pictures ${PROJECT_SOURCE_DIR}/tests/data/pictures)
# picture2pam.NAME: INPUT in tests/data/pictures; the picture written equals
# EXPECTED there (made by other programs, see make_fixtures.sh), or, with no
# EXPECTED, the tool fails with status 1 and a message.
foreach(_case "plain;png_rgba8.png;png_rgba8.pam" "companion;companion/leaf.png;companion/leaf.pam"
              "by_signature;gif_small.picture;gif_small.pam" "unreadable;make_fixtures.sh;" "missing;no_such.png;")
  list(GET _case 0 _name)
  list(GET _case 1 _input)
  list(GET _case 2 _expected)
  set(_output ${CMAKE_CURRENT_BINARY_DIR}/picture2pam_${_name}.pam)
  if(_expected)
    set(_checks -DGOLDENS=${_output}=${_pictures}/${_expected} -DORACLE=ON)
  else()
    set(_checks -DSTATUS=1 "-DERROR=^picture2pam: ")
  endif()
  add_test(NAME picture2pam.${_name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:picture2pam> "-DARGS=${_pictures}/${_input};${_output}"
                   ${_checks} -P ${PROJECT_SOURCE_DIR}/tools/support/golden_check.cmake)
endforeach()
