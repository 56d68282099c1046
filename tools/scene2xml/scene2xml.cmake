# scene2xml FILE: a scene file through the scene service, printed back as XML.
add_executable(scene2xml ${CMAKE_CURRENT_LIST_DIR}/scene2xml.cpp)
target_link_libraries(scene2xml PRIVATE vexo)
set(_scenes ${PROJECT_SOURCE_DIR}/tests/data/scenes)
# scene2xml.NAME: the scene file INPUT in tests/data/scenes read inside that
# folder; with status 0 the printed scene equals the .xml file of the same
# name, otherwise the error text matches ERROR
# (tools/support/golden_check.cmake).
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
  if(_status EQUAL 0)
    set(_checks -DEXPECTED=${_scenes}/${_expected}.xml)
  else()
    set(_checks "-DERROR=${_error}")
  endif()
  add_test(NAME scene2xml.${_name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:scene2xml> -DDIR=${_scenes} -DARGS=${_input}
                   -DSTATUS=${_status} ${_checks} -P ${PROJECT_SOURCE_DIR}/tools/support/golden_check.cmake)
endforeach()
