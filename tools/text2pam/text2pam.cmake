# text2pam: a text drawn into a PAM picture.
add_executable(text2pam ${CMAKE_CURRENT_LIST_DIR}/text2pam.cpp)
target_link_libraries(text2pam PRIVATE Quillet vexo_test_support utf8cpp)
# text2pam.NAME: runs the tool with the arguments after ERROR (the last one
# the output picture text2pam_NAME.pam in this folder) and checks its exit
# status STATUS; with status 0 the line it prints (PRINTED) and the picture
# against EXPECTED in tests/data/quillet, otherwise the error text against
# ERROR (see tools/support/golden_check.cmake).
function(vexo_text2pam_test name printed expected status error)
  set(_checks "")
  if(status EQUAL 0)
    set(_checks "-DSTDOUT=${printed}\n"
                -DGOLDENS=${_out}_${name}.pam=${PROJECT_SOURCE_DIR}/tests/data/quillet/${expected})
  endif()
  add_test(NAME text2pam.${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:text2pam> "-DARGS=${ARGN}" -DSTATUS=${status}
                   "-DERROR=${error}" ${_checks}
                   -P ${PROJECT_SOURCE_DIR}/tools/support/golden_check.cmake)
endfunction()
set(_fonts ${PROJECT_SOURCE_DIR}/content/fonts)
set(_out ${CMAKE_CURRENT_BINARY_DIR}/text2pam)
vexo_text2pam_test(plain "146 22 17 5 1" text2pam_plain.pam 0 ""
                   ${_fonts}/DejaVuSans.ttf 24 "Hello, Wörld" ${_out}_plain.pam)
vexo_text2pam_test(outline "106 73 15 4 4" text2pam_outline.pam 0 ""
                   --max-width 110 --align center --outline 1.5 ${_fonts}/DejaVuSans.ttf 18
                   "Outlined words wrap to the widest line" ${_out}_outline.pam)
vexo_text2pam_test(shadow "82 34 11 7 2" text2pam_shadow.pam 0 ""
                   --rules japanese --max-width 70 --align right --shadow 2 3 ${_fonts}/DejaVuSansMono.ttf 16
                   "日本語の文、(test)!" ${_out}_shadow.pam)
vexo_text2pam_test(not_a_font "" "" 1
                   "^text2pam: FreeType error: 0x02 - unknown file format at Quillet/src/FaceImpl:58\n$"
                   ${_fonts}/LICENSE.DejaVu 12 x ${_out}_bad.pam)
vexo_text2pam_test(usage "" "" 2 "^usage: text2pam" --align middle ${_fonts}/DejaVuSans.ttf 12 x ${_out}_usage.pam)
