# netget [--settings] [--quit-after SECONDS] URL: one request through the
# game's HTTP front and back end (tools/netget/netget.cpp).
add_executable(netget ${CMAKE_CURRENT_LIST_DIR}/netget.cpp)
target_link_libraries(netget PRIVATE tibbolumo_game)
# Runs a program beside an HTTP test server on 127.0.0.1.
add_executable(netget_server ${CMAKE_CURRENT_LIST_DIR}/netget_server.cpp)
target_link_libraries(netget_server PRIVATE vexo_test_support)

set(_netget_data ${PROJECT_SOURCE_DIR}/tests/data/web)
# netget.NAME: netget with the arguments after ERROR (see netget_check.cmake);
# EXPECTED names a file of tests/data/web/netget/ or is "" for none, SECONDS
# bounds the running time ("" for no bound).
function(vexo_netget_test name status expected error seconds)
  if(expected)
    set(expected ${_netget_data}/netget/${expected})
  endif()
  add_test(NAME netget.${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:netget> -DSERVER=$<TARGET_FILE:netget_server>
                   "-DROUTES=--route;/hello=${_netget_data}/hello.txt" "-DARGS=${ARGN}"
                   -DSTATUS=${status} -DEXPECTED=${expected} "-DERROR=${error}" -DSECONDS=${seconds}
                   -P ${CMAKE_CURRENT_LIST_DIR}/netget_check.cmake)
  set_tests_properties(netget.${name} PROPERTIES TIMEOUT 120)
endfunction()
vexo_netget_test(success 0 success.out "" "" http://127.0.0.1:@PORT@/hello)
vexo_netget_test(success_within_quit_after 0 success.out "" "" --quit-after 20 http://127.0.0.1:@PORT@/hello)
vexo_netget_test(not_found 3 failure.out "" "" http://127.0.0.1:@PORT@/missing)
vexo_netget_test(other_scheme 3 failure.out "" "" ftp://127.0.0.1:@PORT@/hello)
# The server hangs: the back end is destroyed after one second and its wait
# for the aborted request is bounded. The server never answers, so a wait
# that is not bounded shows as a run that reaches the bound below; the bound
# is far above the second asked for, so that a busy machine never reaches it.
vexo_netget_test(quit_after 4 aborted.out "" 30 --quit-after 1 http://127.0.0.1:@PORT@/hang)
vexo_netget_test(quit_after_zero 4 aborted.out "" 30 --quit-after 0 http://127.0.0.1:@PORT@/hang)
set(_netget_usage "^usage: netget \\[--settings\\] \\[--quit-after SECONDS\\] URL\n$")
vexo_netget_test(usage_no_url 2 "" "${_netget_usage}" "")
vexo_netget_test(usage_two_urls 2 "" "${_netget_usage}" "" http://127.0.0.1:@PORT@/a http://127.0.0.1:@PORT@/b)
vexo_netget_test(usage_bad_seconds 2 "" "${_netget_usage}" "" --quit-after soon http://127.0.0.1:@PORT@/hello)
vexo_netget_test(usage_unknown_option 2 "" "${_netget_usage}" "" --verbose http://127.0.0.1:@PORT@/hello)
