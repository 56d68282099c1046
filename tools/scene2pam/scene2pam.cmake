# scene2pam SCENE OUTPUT: a scene file drawn as a screen draws it, as PAM.
add_executable(scene2pam ${CMAKE_CURRENT_LIST_DIR}/scene2pam.cpp)
target_link_libraries(scene2pam PRIVATE vexo vexo_test_support)
# scene2pam.NAME: one case "NAME;SCENE;STATUS;ERROR;PIXELS" drawn from the
# scene SCENE in FOLDER and checked by scene2pam_check.cmake.
function(scene2pam_case folder case)
  list(GET case 0 _name)
  list(GET case 1 _input)
  list(GET case 2 _status)
  list(GET case 3 _error)
  list(GET case 4 _pixels)
  string(REPLACE " " ";" _pixels "${_pixels}")
  add_test(NAME scene2pam.${_name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:scene2pam> -DSCENE=${folder}/${_input}
                   -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/scene2pam_${_name}.pam -DSTATUS=${_status}
                   "-DERROR=${_error}" "-DPIXELS=${_pixels}"
                   -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/scene2pam_check.cmake)
endfunction()
set(_drawn ${PROJECT_SOURCE_DIR}/tests/data/scenes/draw)
# Pixels are "x,y,RRGGBB" with y from the top row.
foreach(_case "grid_margins;grid_margins.scene;0;;40,64,ff0000 170,64,00ff00 170,15,000000 100,64,000000 42,192,0000ff 170,150,000000 170,139,ffffff 97,190,ffffff 91,190,000000"
              "shapes;shapes.scene;0;;40,40,ff0000 128,40,000000 100,40,00ff00 60,96,ffff00 50,166,ff00ff 128,166,000000 156,166,ffffff 5,5,000000"
              "sprite_types;sprite_types.scene;0;;32,31,ff0000 48,47,ffff00 120,31,00ff00 136,31,ff0000 224,31,00ff00 224,47,ffff00 208,39,000000 24,143,0000ff 24,127,ff0000 88,111,0000ff 140,155,ffffff 184,127,006000 154,151,ff0000 143,192,000000 113,192,ff0000 113,222,0000ff 143,222,ffff00"
              "bad_sprite;bad_sprite.scene;1;^error parsing resource: [^
]*bad_sprite.scene
$;"
              "bad_scene;bad_panel.scene;1;^error parsing resource: [^
]*bad_panel.scene
$;"
              "missing;no_such.scene;1;^error parsing resource: [^
]*no_such.scene
$;"
              "subscene;subscene.scene;0;;72,135,ff0000 184,187,00ff00 100,185,0000ff 100,135,000000 30,205,0000ff 128,115,000000"
              "subscene_self;subscene_self.scene;1;^error parsing resource: [^
]*subscene_self.scene
$;"
              "subscene_cycle;subscene_cycle_a.scene;1;^error parsing resource: [^
]*subscene_cycle_a.scene
$;"
              "malformed;malformed.scene;1;^vexo::xml::StreamXmlReader::ParseObject: Libxml2 refused to parse document: ;"
              "no_camera;no_camera.scene;2;the scene has no camera;")
  scene2pam_case(${_drawn} "${_case}")
endforeach()
# Text scenes with their font files beside them: the folder is copied into
# the build tree together with the face file they name.
set(_text_scenes ${CMAKE_CURRENT_BINARY_DIR}/text_scenes)
file(GLOB _text_scene_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/data/scenes/text/*)
file(COPY ${_text_scene_files} ${PROJECT_SOURCE_DIR}/content/fonts/DejaVuSans.ttf DESTINATION ${_text_scenes})
foreach(_case "text_symbols;symbols.scene;0;;91,155,ff0000 102,155,ffff00 147,52,00ff00 5,5,000000"
              "text_styles;styles.scene;0;;193,30,ff0000 143,30,ffff00 193,75,0000ff 250,250,000000"
              "text_missing_face;bad_face.scene;1;Failed to load TrueType font face.\n$;")
  scene2pam_case(${_text_scenes} "${_case}")
endforeach()
add_test(NAME scene2pam.usage COMMAND scene2pam only_one_argument)
set_tests_properties(scene2pam.usage PROPERTIES WILL_FAIL TRUE)
