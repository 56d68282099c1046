# The text library's tests.
vexo_add_test_folder(quillet_tests ${CMAKE_CURRENT_LIST_DIR} Quillet_internal)
