# The screen and control framework's tests.
vexo_add_test_folder(game_tests ${CMAKE_CURRENT_LIST_DIR} game_internal)
# The framework reaches the engine's public headers, never its private ones (a
# compile of one include with the framework's own include roots).
set(_framework_reach ${CMAKE_CURRENT_BINARY_DIR}/layers)
file(WRITE ${_framework_reach}/framework_public.cpp "#include \"vexo/lib3d/node/node.h\"\n#include \"game/src/controls/control.h\"\n")
file(WRITE ${_framework_reach}/framework_private.cpp "#include \"vexo/lib3d/node/private/node_animations_privates.h\"\n")
foreach(_case public private)
  add_test(NAME layers.framework_reaches_engine_${_case}_headers
           COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
                   "-I$<JOIN:$<TARGET_PROPERTY:game,INCLUDE_DIRECTORIES>,;-I>" ${_framework_reach}/framework_${_case}.cpp
           COMMAND_EXPAND_LISTS)
endforeach()
set_tests_properties(layers.framework_reaches_engine_private_headers PROPERTIES
                     PASS_REGULAR_EXPRESSION "vexo/lib3d/node/private/node_animations_privates.h: No such file")
