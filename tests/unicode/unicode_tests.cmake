# The tests of the UTF-8 helpers beneath the platform layer and the text
# library.
vexo_add_test_folder(unicode_tests ${CMAKE_CURRENT_LIST_DIR} unicode)
