# netget --settings URL: the application profile's remote settings request
# against a local server (netget.cmake builds netget and netget_server),
# checked by tools/netget/netget_check.cmake. Each case: name, exit
# status, expected output (tests/data/web/settings/), the URL path, then
# the URL, then netget options.
set(_settings_data ${PROJECT_SOURCE_DIR}/tests/data/web/settings)
set(_server http://127.0.0.1:@PORT@)
foreach(_case "full;0;full.out;${_server}/settings.json"
              "taken_up_to_the_first_error;0;partial.out;${_server}/partial.json"
              "not_json_keeps_the_defaults;0;defaults.out;${_server}/hello"
              "not_found_keeps_the_defaults;0;defaults.out;${_server}/missing"
              "other_scheme_keeps_the_defaults;0;defaults.out;ftp://127.0.0.1:@PORT@/settings.json"
              "quit_after;4;../netget/aborted.out;${_server}/hang;--quit-after;1")
  list(GET _case 0 _name)
  list(GET _case 1 _status)
  list(GET _case 2 _expected)
  list(GET _case 3 _url)
  set(_options)
  list(LENGTH _case _length)
  if(_length GREATER 4)
    list(SUBLIST _case 4 -1 _options)
  endif()
  add_test(NAME netget.settings.${_name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:netget> -DSERVER=$<TARGET_FILE:netget_server>
                   "-DROUTES=--route;/settings.json=${_settings_data}/full.json;--route;/partial.json=${_settings_data}/partial.json;--route;/hello=${PROJECT_SOURCE_DIR}/tests/data/web/hello.txt"
                   "-DARGS=--settings;${_options};${_url}" -DSTATUS=${_status}
                   -DEXPECTED=${_settings_data}/${_expected} -DERROR= -DSECONDS=
                   -P ${CMAKE_CURRENT_LIST_DIR}/netget_check.cmake)
  set_tests_properties(netget.settings.${_name} PROPERTIES TIMEOUT 120)
endforeach()
