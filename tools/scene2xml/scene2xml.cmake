# scene2xml FILE: a scene file through the scene service, printed back as XML.
add_executable(scene2xml ${CMAKE_CURRENT_LIST_DIR}/scene2xml.cpp)
target_link_libraries(scene2xml PRIVATE vexo)
set(_scenes ${PROJECT_SOURCE_DIR}/tests/data/scenes)
# A printed scene is compared with the .xml file of the same name.
foreach(_case "good;menu.scene;0;" "bad;unknown_attribute.scene;1;^error parsing resource: unknown_attribute.scene\n$"
              "missing;no_such.scene;1;^error parsing resource: no_such.scene\n$"
              "malformed;malformed.scene;2;^vexo::xml::StreamXmlReader::ParseObject: Libxml2 refused to parse document: "
              "camera_fov_refused;camera_fov.scene;1;^error parsing resource: camera_fov.scene\n$"
              "camera_in_free_subtree;camera.scene;0;")
  list(GET _case 0 _name)
  list(GET _case 1 _input)
  list(GET _case 2 _status)
  list(GET _case 3 _error)
  get_filename_component(_expected ${_input} NAME_WE)
  add_test(NAME scene2xml.${_name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:scene2xml> -DDIR=${_scenes} -DINPUT=${_input}
                   -DSTATUS=${_status} -DEXPECTED=${_scenes}/${_expected}.xml -DERROR=${_error}
                   -P ${CMAKE_CURRENT_LIST_DIR}/scene2xml_check.cmake)
endforeach()
