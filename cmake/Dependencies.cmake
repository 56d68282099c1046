# Every outside library the project uses, found in one place.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(utf8cpp REQUIRED)
find_package(box2d REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
# The QR encoder of the content tools (content/tools/menupics.cpp).
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
# libcurl and its C++ wrapper. Debian's curlpp.pc names folders relative to
# nothing, so the wrapper is found directly as curlpp::curlpp.
find_package(CURL REQUIRED)
find_library(CURLPP_LIBRARY curlpp REQUIRED)
find_path(CURLPP_INCLUDE_DIR curlpp/cURLpp.hpp REQUIRED)
add_library(curlpp::curlpp INTERFACE IMPORTED)
set_target_properties(curlpp::curlpp PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${CURLPP_INCLUDE_DIR}
                      INTERFACE_LINK_LIBRARIES "${CURLPP_LIBRARY};CURL::libcurl")
if(VEXO_TESTS OR VEXO_BENCH OR VEXO_FUZZ)
  # The test-support library, which the benchmarks and the level fuzz
  # targets share, uses GoogleTest.
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VEXO_BENCH)
  find_package(benchmark REQUIRED)
endif()
if(VEXO_TESTS OR VEXO_BENCH)
  # The reference Layer III decoder of the MPEG audio tests and benchmark;
  # the engine and the game never link it.
  pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
  # The reference XM player of the module tests and benchmark; the engine and
  # the game never link it.
  pkg_check_modules(XMP REQUIRED IMPORTED_TARGET libxmp)
  # The TLS server of the HTTP tests.
  find_package(OpenSSL REQUIRED)
endif()
