# The engine's tests.
vexo_add_test_folder(vexo_tests ${CMAKE_CURRENT_LIST_DIR} vexo_internal Boost::headers)
# The MPEG audio decoder tests compare with libmpg123 and the module player
# tests with libxmp (tests and benchmarks only); the physics tests read
# Box2D's side of their worlds.
if(TARGET vexo_tests)
  target_link_libraries(vexo_tests PRIVATE PkgConfig::MPG123 PkgConfig::XMP box2d::box2d)
endif()
# Layering: code that links the engine reaches the platform's public headers,
# never its private ones (a compile of one include with the engine's own
# include roots).
set(_engine_reach ${CMAKE_CURRENT_BINARY_DIR}/layers)
file(WRITE ${_engine_reach}/public.cpp "#include \"platform/d3d9/d3d9.h\"\n#include \"vexo/gluck.h\"\n")
file(WRITE ${_engine_reach}/private.cpp "#include \"platform/d3d9/private/impl.h\"\n")
foreach(_case public private)
  add_test(NAME layers.engine_reaches_platform_${_case}_headers
           COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
                   "-I$<JOIN:$<TARGET_PROPERTY:vexo,INCLUDE_DIRECTORIES>,;-I>" ${_engine_reach}/${_case}.cpp
           COMMAND_EXPAND_LISTS)
endforeach()
set_tests_properties(layers.engine_reaches_platform_private_headers PROPERTIES
                     PASS_REGULAR_EXPRESSION "platform/d3d9/private/impl.h: No such file")
