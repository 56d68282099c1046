# The platform layer's tests.
vexo_add_test_folder(platform_tests ${CMAKE_CURRENT_LIST_DIR} platform_internal)
# A process owning one window, for the tests of windows across processes,
# which find it beside their own program (no path of the tree on their
# compile lines, so that a compiler cache serves them in any clone).
add_executable(window_owner ${CMAKE_CURRENT_LIST_DIR}/win32/window_owner.cpp)
target_link_libraries(window_owner PRIVATE platform)
set_target_properties(window_owner PROPERTIES RUNTIME_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:platform_tests>)
add_dependencies(platform_tests window_owner)
# The dialogs once more where there is no X server: on SDL's offscreen video
# driver, which draws into memory (the golden picture must come out the same).
# They run through the runner of the suites (tests/support/gtest_suite.sh),
# which names each case that failed and fails when the suite or a case named
# here is no longer there, where a bare --gtest_filter would pass with none.
set(_suite_runner ${PROJECT_SOURCE_DIR}/tests/support/gtest_suite.sh)
add_test(NAME platform_tests.dialogs_on_the_offscreen_driver
         COMMAND bash ${_suite_runner} $<TARGET_FILE:platform_tests> Dialogs 270)
set_tests_properties(platform_tests.dialogs_on_the_offscreen_driver PROPERTIES
                     ENVIRONMENT "SDL_VIDEODRIVER=offscreen;DISPLAY=" TIMEOUT 300 SKIP_RETURN_CODE 77)
# A device outliving its window, on the offscreen driver too (whose OpenGL
# library goes with its last window).
add_test(NAME platform_tests.device_outlives_its_window_on_the_offscreen_driver
         COMMAND bash ${_suite_runner} $<TARGET_FILE:platform_tests> D3d9Device.OutlivesItsWindowUntilItsLastObjectGoes 270)
set_tests_properties(platform_tests.device_outlives_its_window_on_the_offscreen_driver PROPERTIES
                     ENVIRONMENT "SDL_VIDEODRIVER=offscreen;DISPLAY=" TIMEOUT 300 SKIP_RETURN_CODE 77)
