# Runs tutorialprobe with ARGS (a list) and checks its exit status (STATUS),
# its standard output (the content of EXPECTED, when given) and its error
# text (ERROR, a regular expression; empty: none). The run gets folders of
# its own for its runtime and data files (HOME_DIR).
include(${CMAKE_CURRENT_LIST_DIR}/../../tests/support/check_run.cmake)
file(MAKE_DIRECTORY ${HOME_DIR}/runtime ${HOME_DIR}/data)
file(CHMOD ${HOME_DIR}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{XDG_RUNTIME_DIR} ${HOME_DIR}/runtime)
set(ENV{XDG_DATA_HOME} ${HOME_DIR}/data)
set(ENV{VEXO_NO_DIALOGS} 1)
execute_process(COMMAND ${TOOL} ${ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
vexo_check_run("tutorialprobe ${ARGS}" "${status}" "${output}" "${errors}")
