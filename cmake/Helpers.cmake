# Collects the sources of one layer folder (recursively), so new files join
# their layer without editing the build.
function(vexo_collect_sources out_var dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       "${dir}/*.cpp" "${dir}/*.c")
  set(${out_var} ${_srcs} PARENT_SCOPE)
endfunction()

# One test executable per test folder: tests/<dir>/**/*_test.cpp.
function(vexo_add_test_folder name dir)
  file(GLOB_RECURSE _tests CONFIGURE_DEPENDS "${dir}/*_test.cpp")
  if(NOT _tests)
    return()
  endif()
  file(GLOB_RECURSE _support CONFIGURE_DEPENDS "${dir}/*_support.cpp")
  add_executable(${name} ${_tests} ${_support})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    VEXO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()
