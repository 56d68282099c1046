# Checks of the content that the build draws (content/tools).
# The QR codes that menupics draws read back as their texts
# (tests/content/qr_codes_check.cmake).
add_test(NAME content.qr_codes
         COMMAND ${CMAKE_COMMAND} -DMENUPICS=$<TARGET_FILE:menupics>
                 -DPLATFORM=${PROJECT_SOURCE_DIR}/content/data/platform_specific.xml
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/content/qr_codes
                 -P ${CMAKE_CURRENT_LIST_DIR}/qr_codes_check.cmake)
set_tests_properties(content.qr_codes PROPERTIES TIMEOUT 120)
