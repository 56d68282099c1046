# picture2pam INPUT OUTPUT: a picture through the engine's picture loader to PAM.
add_executable(picture2pam ${CMAKE_CURRENT_LIST_DIR}/picture2pam.cpp)
target_link_libraries(picture2pam PRIVATE vexo)
set(_pictures ${PROJECT_SOURCE_DIR}/tests/data/pictures)
foreach(_case "plain;png_rgba8.png;png_rgba8.pam;0" "companion;companion/leaf.png;companion/leaf.pam;0"
              "by_signature;gif_small.picture;gif_small.pam;0" "unreadable;make_fixtures.sh;;1" "missing;no_such.png;;1")
  list(GET _case 0 _name)
  list(GET _case 1 _input)
  list(GET _case 2 _expected)
  list(GET _case 3 _fail)
  add_test(NAME picture2pam.${_name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:picture2pam> -DINPUT=${_pictures}/${_input}
                   -DEXPECTED=${_pictures}/${_expected} -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/picture2pam_${_name}.pam
                   -DFAIL=${_fail} -P ${CMAKE_CURRENT_LIST_DIR}/picture2pam_check.cmake)
endforeach()
