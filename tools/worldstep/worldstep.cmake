# worldstep [--dt SECONDS] [--gravity STRENGTH [X Y]] WORLDFILE STEPS: a world
# file stepped, one line per node (name, x, y, angle).
add_executable(worldstep ${CMAKE_CURRENT_LIST_DIR}/worldstep.cpp)
target_link_libraries(worldstep PRIVATE vexo)
set(_worlds ${PROJECT_SOURCE_DIR}/tests/data/physics)
# worldstep.NAME: the arguments run inside tests/data/physics; with status 0
# the output equals the file EXPECTED there, otherwise the error text matches
# EXPECTED, a regular expression (tools/support/golden_check.cmake).
foreach(_case "fall;fall.world 60;fall.expected;0"
              "long_step;--dt 0.05 fall.world 30;fall_long_step.expected;0"
              "attraction;--gravity 20 0 300 fall.world 45;fall_attraction.expected;0"
              "gravity;--gravity 5 --dt 0.02 fall.world 10;fall_gravity.expected;0"
              "no_steps;fall.world 0;fall_start.expected;0"
              "content_demo;../../../content/data/demo.world 600;demo_settled.expected;0"
              "refused;refused.world 1;^Failed to load physics world from resource: refused.world\n$;1"
              "missing;no_such.world 1;^Failed to load physics world from resource: no_such.world\n$;1"
              "bad_steps;fall.world ten;^worldstep: not a step count: ten\nusage: worldstep;1"
              "bad_dt;--dt inf fall.world 1;^worldstep: not a number: inf\n;1"
              "usage;--gravity;^usage: worldstep \\[--dt SECONDS\\];1")
  list(GET _case 0 _name)
  list(GET _case 1 _args)
  list(GET _case 2 _expected)
  list(GET _case 3 _status)
  string(REPLACE " " ";" _args "${_args}")
  if(_status EQUAL 0)
    set(_checks -DEXPECTED=${_worlds}/${_expected})
  else()
    set(_checks "-DERROR=${_expected}")
  endif()
  add_test(NAME worldstep.${_name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:worldstep> "-DARGS=${_args}" -DDIR=${_worlds}
                   -DSTATUS=${_status} ${_checks} -P ${PROJECT_SOURCE_DIR}/tools/support/golden_check.cmake)
endforeach()
