# Layers, their include roots, and test folders.
#
# A layer is one static library made of every source under its folder,
# collected by glob: new files and new folders join their layer without
# editing the build. Headers are included by their path from the repository
# root ("vexo/gluck.h", "platform/win32/user.h", "tests/support/temp_folder.h"),
# but the repository root itself is on no include path. Each layer gets two
# include roots of its own in the build tree, made of forwarding headers:
# - public: every header of the folder except those under a folder named
#   private/. This is what the targets linking the layer see.
# - internal: all of the folder's headers. Only the layer's own sources see
#   it, and its tests through the interface target <layer>_internal.
# So code reaches only the public headers of the layers it links: the engine
# cannot include platform/d3d9/private/impl.h, and the platform cannot include
# the engine at all.

# Collects the sources of one layer folder (recursively).
function(vexo_collect_sources out_var dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       "${dir}/*.cpp" "${dir}/*.c")
  set(${out_var} ${_srcs} PARENT_SCOPE)
endfunction()

# Makes the forwarding headers of a layer's folder in
# <build>/include/<target>/public and <build>/include/<target>/internal, each
# at the header's path from the repository root, and removes forwarders whose
# header is gone or has become private. A forwarder is a symbolic link to the
# header by a relative path: it reads as the header's own bytes, so a
# compiler cache (which hashes the headers a file reads) finds the same
# headers in every clone, wherever it lies. A link is made only when it is
# missing or points elsewhere, so configuring again rebuilds nothing.
function(_vexo_forward_headers target dir)
  file(GLOB_RECURSE _headers CONFIGURE_DEPENDS "${dir}/*.h")
  set(_root "${CMAKE_BINARY_DIR}/include/${target}")
  set(_wanted "")
  foreach(_header ${_headers})
    file(RELATIVE_PATH _path "${PROJECT_SOURCE_DIR}" "${_header}")
    set(_kinds internal)
    if(NOT _path MATCHES "(^|/)private/")
      list(APPEND _kinds public)
    endif()
    foreach(_kind ${_kinds})
      set(_forwarder "${_root}/${_kind}/${_path}")
      list(APPEND _wanted "${_forwarder}")
      get_filename_component(_folder "${_forwarder}" DIRECTORY)
      file(RELATIVE_PATH _link "${_folder}" "${_header}")
      set(_current "")
      if(IS_SYMLINK "${_forwarder}")
        file(READ_SYMLINK "${_forwarder}" _current)
      endif()
      if(NOT _current STREQUAL _link)
        file(MAKE_DIRECTORY "${_folder}")
        file(CREATE_LINK "${_link}" "${_forwarder}" SYMBOLIC)
      endif()
    endforeach()
  endforeach()
  file(GLOB_RECURSE _existing "${_root}/*")
  foreach(_forwarder ${_existing})
    if(NOT _forwarder IN_LIST _wanted)
      file(REMOVE "${_forwarder}")
    endif()
  endforeach()
endfunction()

# The options that map an include root of the build out of __FILE__, in the
# absolute form and in the form relative to the build folder (which ccache
# hands to the compiler): a header reached through its forwarder reads as
# its path from the repository root, as everywhere else.
function(_vexo_include_root_maps out_var root)
  file(RELATIVE_PATH _from_build "${CMAKE_BINARY_DIR}" "${root}")
  set(${out_var} -fmacro-prefix-map=${root}/= -fmacro-prefix-map=${_from_build}/= PARENT_SCOPE)
endfunction()

# vexo_add_layer(<target> <folder> [ALONE] [EXCLUDE <source>...]): the
# layer's static library with its include roots, and <target>_internal for
# its tests. Sources named after EXCLUDE (a program's entry point) stay out of
# the library. ALONE compiles each source on its own, never in a unity batch
# (_vexo_layer_unity). Link the layers it builds on with
# target_link_libraries(<target> PUBLIC ...).
function(vexo_add_layer target dir)
  cmake_parse_arguments(_layer "ALONE" "" "EXCLUDE" ${ARGN})
  vexo_collect_sources(_sources "${dir}")
  foreach(_excluded ${_layer_EXCLUDE})
    list(REMOVE_ITEM _sources "${_excluded}")
  endforeach()
  add_library(${target} STATIC ${_sources})
  _vexo_forward_headers(${target} "${dir}")
  set(_root "${CMAKE_BINARY_DIR}/include/${target}")
  target_include_directories(${target}
    PRIVATE "${_root}/internal"
    INTERFACE "${_root}/public")
  _vexo_include_root_maps(_internal_maps "${_root}/internal")
  _vexo_include_root_maps(_public_maps "${_root}/public")
  target_compile_options(${target} PRIVATE ${_internal_maps} INTERFACE ${_public_maps})
  add_library(${target}_internal INTERFACE)
  target_include_directories(${target}_internal INTERFACE "${_root}/internal")
  vexo_use_layer_pch(${target})
  target_compile_options(${target}_internal INTERFACE ${_internal_maps})
  target_link_libraries(${target}_internal INTERFACE ${target})
  if(VEXO_LAYER_UNITY_BATCH GREATER 0 AND NOT _layer_ALONE)
    # Once the folder is read: its CMakeLists may still give a source
    # properties of its own, which keep it out of the batches.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _vexo_layer_unity [[${target}]])")
  endif()
endfunction()

# The layers compile their files in unity batches of VEXO_LAYER_UNITY_BATCH
# (in path order), as the test programs do (vexo_unity_batches): the headers
# of the tree that a batch's files share are parsed once, and the inline
# functions and templates they share are compiled once, which halves a
# layer's compile time. So a name a layer's source declares at file scope (in
# its unnamed namespace, or static) is unique across its layer, a source
# defines no macro that it leaves defined at its end, and none has a
# file-scope `using namespace` (docs/engine.md, "Unity batches"). A source
# with properties of its own (definitions, options, include folders), or
# marked SKIP_UNITY_BUILD_INCLUSION, compiles on its own, as do C sources.
# 0 compiles every source on its own, as a fuzz build (clang) does: there a
# source that leaves out a header of the tree fails to build.
set(VEXO_LAYER_UNITY_BATCH 8 CACHE STRING "Layer sources per unity translation unit (0: each source on its own)")
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VEXO_LAYER_UNITY_BATCH 0)
endif()
function(_vexo_layer_unity target)
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_source_dir ${target} SOURCE_DIR)
  set(_batched)
  set(_alone)
  foreach(_source IN LISTS _sources)
    if(NOT IS_ABSOLUTE "${_source}")
      set(_source "${_source_dir}/${_source}")
    endif()
    set(_own FALSE)
    foreach(_property COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                      SKIP_UNITY_BUILD_INCLUSION GENERATED)
      get_source_file_property(_value "${_source}" ${_property})
      if(_value)
        set(_own TRUE)
      endif()
    endforeach()
    if(_own OR NOT _source MATCHES "\\.cpp$")
      list(APPEND _alone "${_source}")
    else()
      list(APPEND _batched "${_source}")
    endif()
  endforeach()
  vexo_unity_batches(_units ${target} ${VEXO_LAYER_UNITY_BATCH} ${_batched})
  set_property(TARGET ${target} PROPERTY SOURCES ${_alone} ${_units})
  _vexo_unity_file_maps(${target} ${target})
endfunction()

# vexo_add_header_library(<target> <folder>): a library of headers only (an
# interface target), included by their path from the repository root through
# forwarding headers as a layer's are; whoever links it sees them all.
function(vexo_add_header_library target dir)
  add_library(${target} INTERFACE)
  _vexo_forward_headers(${target} "${dir}")
  set(_public "${CMAKE_BINARY_DIR}/include/${target}/public")
  target_include_directories(${target} INTERFACE "${_public}")
  _vexo_include_root_maps(_public_maps "${_public}")
  target_compile_options(${target} INTERFACE ${_public_maps})
endfunction()

# The compiler launcher of a target that makes a precompiled header
# (cmake/pch_compile.sh): never ccache's preprocessed mode, whose hash ignores
# comments, while the compiler checks the headers a precompiled header holds
# by their bytes, so a header whose comments changed would be included twice.
# The script compiles the header through ccache's depend mode when ccache is
# the compiler launcher (keyed on the bytes of every header it reads) and
# writes the checksum of its sources beside it, on which ccache keys the
# files built with it (scripts/build.sh).
function(vexo_pch_launcher target)
  set(_launcher "${PROJECT_SOURCE_DIR}/cmake/pch_compile.sh" "${PROJECT_SOURCE_DIR}")
  if(VEXO_CCACHE AND CMAKE_CXX_COMPILER_LAUNCHER STREQUAL VEXO_CCACHE)
    list(APPEND _launcher "--ccache=${VEXO_CCACHE}")
  endif()
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${_launcher}")
endfunction()

# The standard library headers that most of a layer's files read, parsed
# once per layer instead of once per file: a third or more of a file's
# compile time. Only the standard library's: the layer's own headers and the
# libraries' are still read by each file that includes them, so a file that
# leaves out a header of the tree still fails to build. <layer>_pch makes the
# header with exactly the layer's flags (its own definitions, options and
# include roots, and those of what it links), which g++ checks when a file
# uses it (-Winvalid-pch: an error among the warnings). No -fpch-deps: g++
# 12 crashes preprocessing a file with it (ccache's fallback when it does
# not find a file by its sources), and the files would never be cached.
set(VEXO_LAYER_PCH_HEADERS
    <algorithm> <any> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <deque> <exception>
    <functional> <limits> <map> <memory> <ostream> <stdexcept> <string> <string_view> <system_error>
    <tuple> <typeinfo> <unordered_map> <unordered_set> <utility> <vector>)
# g++'s alone: the flags below are its own, and a fuzz build (clang,
# scripts/fuzz.sh) compiles each file on its own includes.
option(VEXO_LAYER_PCH "Precompile the standard headers the layers' files share" ON)
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VEXO_LAYER_PCH OFF)
endif()
function(vexo_use_layer_pch target)
  if(NOT VEXO_LAYER_PCH)
    return()
  endif()
  set(_source ${CMAKE_CURRENT_BINARY_DIR}/${target}_pch.cpp)
  file(CONFIGURE OUTPUT ${_source}
       CONTENT "// The translation unit that makes the precompiled standard headers of ${target}.\n")
  add_library(${target}_pch OBJECT ${_source})
  foreach(_property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
    set_property(TARGET ${target}_pch PROPERTY ${_property} "$<TARGET_PROPERTY:${target},${_property}>")
  endforeach()
  target_precompile_headers(${target}_pch PRIVATE ${VEXO_LAYER_PCH_HEADERS})
  vexo_pch_launcher(${target}_pch)
  vexo_reuse_std_pch(${target} ${target}_pch)
endfunction()

# vexo_std_pch_for_programs(): the programs of the calling folder (tools,
# benchmarks, the content's makers) that have no precompiled header of their
# own compile with the standard headers precompiled once for them all
# (vexo_programs_pch, made with the project's flags alone). Definitions a
# program adds (the libraries' own) are names no standard header reads, so
# the one header serves every program; g++ refuses it loudly otherwise
# (-Winvalid-pch).
function(vexo_std_pch_for_programs)
  if(NOT VEXO_LAYER_PCH)
    return()
  endif()
  if(NOT TARGET vexo_programs_pch)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/vexo_programs_pch.cpp
         CONTENT "// The translation unit that makes the programs' precompiled standard headers.\n")
    add_library(vexo_programs_pch OBJECT ${CMAKE_BINARY_DIR}/vexo_programs_pch.cpp)
    target_precompile_headers(vexo_programs_pch PRIVATE ${VEXO_LAYER_PCH_HEADERS})
    vexo_pch_launcher(vexo_programs_pch)
  endif()
  get_property(_targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    get_target_property(_reused ${_target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(_own ${_target} PRECOMPILE_HEADERS)
    if(_type STREQUAL "EXECUTABLE" AND NOT _reused AND NOT _own)
      vexo_reuse_std_pch(${_target} vexo_programs_pch)
    endif()
  endforeach()
endfunction()

# vexo_reuse_std_pch(<target> <pch target>): <target> compiles with the
# standard headers that <pch target> precompiled (VEXO_LAYER_PCH_HEADERS),
# whose flags must be its own.
function(vexo_reuse_std_pch target pch)
  target_precompile_headers(${target} REUSE_FROM ${pch})
  # With the standard headers precompiled, g++ 12 inlines std::string's
  # copies differently and reports its known false bounds warnings on their
  # memcpy (as for the test programs, vexo_use_test_pch).
  target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endfunction()

# The test programs compile their files in unity batches: each batch of
# VEXO_TEST_UNITY_BATCH files (in path order) is one translation unit, which
# parses the headers the files share once and runs the optimiser over fewer,
# larger units. So every name a test file declares at file scope (in its
# unnamed namespace too) is unique across its program, and no test file has a
# file-scope `using namespace` (docs/testing.md). 0 compiles each file on its
# own; a batch as large as the biggest program (1000) puts each program into
# one unit, which shows every clash at once. The libraries never build this
# way, so a header missing from a library file still fails its build.
set(VEXO_TEST_UNITY_BATCH 8 CACHE STRING "Test files per unity translation unit (0: each file on its own)")

# The test programs' own files compile with -Og: a test runs its code once and
# spends its time in the libraries, which keep the release optimisation, while
# the optimiser is a third of a test file's compile time. The precompiled
# header is compiled the same way (tests/support/CMakeLists.txt).
set(VEXO_TEST_OPTIMIZE -Og CACHE STRING "Optimisation of the test programs' own files")

# _vexo_unity_file_maps(<target> <name>): the options of a target whose
# sources compile in the unity batches <build>/<name>.unity/. In a batch
# every source is an included file, for which g++ warns when a class derives
# from one in the file's unnamed namespace; a file compiled on its own is
# exempt. A batch names its files by a way up from the batch's folder, so
# their __FILE__ starts with that folder and the way up: mapped away (in the
# absolute form and in the build-relative one ccache hands over), so that a
# file's place reads from the repository root as when it compiles alone.
function(_vexo_unity_file_maps target name)
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  set(_batches ${CMAKE_CURRENT_BINARY_DIR}/${name}.unity)
  file(RELATIVE_PATH _up ${_batches} ${PROJECT_SOURCE_DIR})
  file(RELATIVE_PATH _from_build ${CMAKE_BINARY_DIR} ${_batches})
  string(REGEX REPLACE "/+$" "" _up "${_up}")
  target_compile_options(${target} PRIVATE -fmacro-prefix-map=${_batches}/${_up}/=
                                           -fmacro-prefix-map=${_from_build}/${_up}/=)
endfunction()

# vexo_unity_batches(<out_var> <name> <size> <file>...): writes the files in
# unity batches of <size> (a test program's, a layer's) into
# <build>/<name>.unity/ and sets out_var to them. Each batch includes its
# files by paths relative to itself, not absolute ones (as CMake's own unity
# build writes them), so a batch's text is the same in every clone whose
# build folder sits at the same place inside it and holds no path of the
# clone. A batch is written only when its text changes.
function(vexo_unity_batches out_var name size)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}.unity)
  set(_units)
  set(_text "")
  set(_count 0)
  set(_index 0)
  foreach(_file IN LISTS ARGN)
    file(RELATIVE_PATH _rel ${_dir} ${_file})
    string(APPEND _text "#include \"${_rel}\"\n")
    math(EXPR _count "${_count} + 1")
    if(_count EQUAL size)
      file(CONFIGURE OUTPUT ${_dir}/unit_${_index}.cxx CONTENT "${_text}" @ONLY)
      list(APPEND _units ${_dir}/unit_${_index}.cxx)
      math(EXPR _index "${_index} + 1")
      set(_text "")
      set(_count 0)
    endif()
  endforeach()
  if(_count GREATER 0)
    file(CONFIGURE OUTPUT ${_dir}/unit_${_index}.cxx CONTENT "${_text}" @ONLY)
    list(APPEND _units ${_dir}/unit_${_index}.cxx)
  endif()
  set(${out_var} ${_units} PARENT_SCOPE)
endfunction()

# One test executable per test folder: tests/<dir>/**/*_test.cpp (with any
# *_support.cpp beside them), linked with the given libraries and the test
# support library; one CTest test per test case.
function(vexo_add_test_folder name dir)
  file(GLOB_RECURSE _tests CONFIGURE_DEPENDS "${dir}/*_test.cpp")
  if(NOT _tests)
    return()
  endif()
  file(GLOB_RECURSE _support CONFIGURE_DEPENDS "${dir}/*_support.cpp")
  if(VEXO_TEST_UNITY_BATCH GREATER 0)
    vexo_unity_batches(_sources ${name} ${VEXO_TEST_UNITY_BATCH} ${_tests} ${_support})
  else()
    set(_sources ${_tests} ${_support})
  endif()
  add_executable(${name} ${_sources})
  target_link_libraries(${name} PRIVATE ${ARGN} vexo_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_options(${name} PRIVATE ${VEXO_TEST_OPTIMIZE})
  vexo_use_test_pch(${name})
  if(VEXO_TEST_UNITY_BATCH GREATER 0)
    _vexo_unity_file_maps(${name} ${name})
  endif()
  vexo_gtest_suites(${name})
  # The whole program once, every case in one process, in an order shuffled
  # by a seed that the run prints (tests/support/gtest_whole.sh): a case that
  # leans on what another left in the process fails here. Its suites take
  # their results from this run when it is part of theirs.
  add_test(NAME whole.${name}
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/support/gtest_whole.sh $<TARGET_FILE:${name}>
                   ${CMAKE_CURRENT_BINARY_DIR}/${name}.whole
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(whole.${name} PROPERTIES TIMEOUT 900 LABELS whole)
endfunction()

# One CTest test per suite of a test program, <program>.<Suite>, which runs
# the suite's cases in one process (tests/support/gtest_suite.sh) and names
# each case that failed. The suites are listed when CTest starts, from the
# program as last built (cmake/gtest_suites.cmake), so a new test file or
# suite needs no line here.
function(vexo_gtest_suites name)
  set(_list ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake)
  set(_script ${PROJECT_SOURCE_DIR}/cmake/gtest_suites.cmake)
  set(_costs ${PROJECT_SOURCE_DIR}/tests/costs.txt)
  file(GENERATE OUTPUT ${_include} CONTENT
"set(_program [==[$<TARGET_FILE:${name}>]==])
if(EXISTS \"\${_program}\")
  if(NOT EXISTS [==[${_list}]==] OR
     NOT [==[${_list}]==] IS_NEWER_THAN \"\${_program}\" OR
     NOT [==[${_list}]==] IS_NEWER_THAN [==[${_script}]==] OR
     NOT [==[${_list}]==] IS_NEWER_THAN [==[${_costs}]==] OR
     NOT [==[${_list}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    include([==[${_script}]==])
    vexo_gtest_suites_list(\"\${_program}\" [==[${CMAKE_CURRENT_BINARY_DIR}]==] [==[${_list}]==]
                           [==[${PROJECT_SOURCE_DIR}/tests/support/gtest_suite.sh]==] [==[${_costs}]==])
  endif()
  include([==[${_list}]==])
else()
  add_test([==[${name}.not_built]==] [==[${name}.not_built]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()

# The schedule of the calling folder's tests, from tests/costs.txt: a test
# named there gets its COST (CTest starts the costly ones first when it has
# no timings of its own), and every test keeps a processor busy (a slot of the
# resource "processors", scripts/test_env.sh's ctest_schedule) unless the file
# says it waits, or it asks for its slots itself. Call it after the folder's
# last add_test.
function(vexo_apply_test_costs)
  set(_costs ${PROJECT_SOURCE_DIR}/tests/costs.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_costs})
  file(STRINGS ${_costs} _entries REGEX "^[0-9]")
  set(_waiting "")
  foreach(_entry IN LISTS _entries)
    if(_entry MATCHES "^([0-9.]+) +(waits +)?([^ ]+)$")
      set(_test "${CMAKE_MATCH_3}")
      if(CMAKE_MATCH_2)
        list(APPEND _waiting "${_test}")
      endif()
      if(TEST "${_test}")
        set_tests_properties("${_test}" PROPERTIES COST ${CMAKE_MATCH_1})
      endif()
    endif()
  endforeach()
  get_property(_tests DIRECTORY PROPERTY TESTS)
  foreach(_test IN LISTS _tests)
    get_test_property("${_test}" RESOURCE_GROUPS _groups)
    if(NOT _groups AND NOT "${_test}" IN_LIST _waiting)
      set_tests_properties("${_test}" PROPERTIES RESOURCE_GROUPS "processors:1")
    endif()
  endforeach()
endfunction()

# The test programs' common headers (tests/support/precompiled.h) are parsed
# once per build: vexo_test_pch precompiles them and every test program
# reuses its result (the programs' own definitions and include roots do not
# touch those headers). With VEXO_TEST_PCH off each test file is compiled on
# its own includes alone.
option(VEXO_TEST_PCH "Precompile the test programs' common headers" ON)
function(vexo_use_test_pch target)
  if(VEXO_TEST_PCH AND TARGET vexo_test_pch)
    target_precompile_headers(${target} REUSE_FROM vexo_test_pch)
    # g++ 12 then inlines std::string's copies differently in a few tests
    # and reports its known false bounds warnings on their memcpy.
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
endfunction()
