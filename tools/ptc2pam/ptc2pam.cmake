# ptc2pam --list FILE, ptc2pam FILE EMITTER MILLISECONDS OUTPUT.pam [--seed N]:
# a particle file's emitters, or one of them played and drawn into a PAM
# picture. Its checks play a file made from tests/data/mp/ptc2pam.json and
# list the game's own data/game/fx.ptc.
add_executable(ptc2pam ${CMAKE_CURRENT_LIST_DIR}/ptc2pam.cpp)
target_link_libraries(ptc2pam PRIVATE vexo vexo_test_support)
set(_ptc_fixture ${CMAKE_CURRENT_BINARY_DIR}/ptc2pam_fixture.ptc)
add_custom_command(OUTPUT ${_ptc_fixture}
  COMMAND ptcmake ${PROJECT_SOURCE_DIR}/tests/data/mp/ptc2pam.json ${_ptc_fixture}
  DEPENDS ptcmake ${PROJECT_SOURCE_DIR}/tests/data/mp/ptc2pam.json)
add_custom_target(ptc2pam_fixture ALL DEPENDS ${_ptc_fixture})
# ptc2pam.NAME: runs the tool with the arguments after ERROR and checks its
# exit status STATUS and its error text (ERROR, a regular expression; empty:
# none), with the further checks of tools/support/golden_check.cmake in
# _ptc2pam_extra: what it prints, the picture it draws against its golden.
function(vexo_ptc2pam_test name status error)
  add_test(NAME ptc2pam.${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:ptc2pam> "-DARGS=${ARGN}" -DSTATUS=${status}
                   "-DERROR=${error}" ${_ptc2pam_extra}
                   -P ${PROJECT_SOURCE_DIR}/tools/support/golden_check.cmake)
endfunction()
set(_ptc2pam_extra "-DSTDOUT=fx_game_birth\nfx_game_ice_cut\nfx_game_trail\nfx_main_bg\nfx_night_bg\nfx_underwater_bg\nfx_air_bg\n")
vexo_ptc2pam_test(list_game_effects 0 "" --list ${VEXO_CONTENT_DATA}/game/fx.ptc)
# A picture drawn twice must come out the same bytes, and as its golden.
set(_ptc2pam_extra
    -DGOLDENS=${CMAKE_CURRENT_BINARY_DIR}/ptc2pam_fountain.pam=${PROJECT_SOURCE_DIR}/tests/data/mp/ptc2pam_fountain.pam
    -DSTDOUT= -DTWICE=ON)
vexo_ptc2pam_test(fountain 0 "" ${_ptc_fixture} fountain 1000 ${CMAKE_CURRENT_BINARY_DIR}/ptc2pam_fountain.pam
                  --seed 7)
set(_ptc2pam_extra
    -DGOLDENS=${CMAKE_CURRENT_BINARY_DIR}/ptc2pam_burst.pam=${PROJECT_SOURCE_DIR}/tests/data/mp/ptc2pam_burst.pam
    -DSTDOUT= -DTWICE=ON)
vexo_ptc2pam_test(burst 0 "" ${_ptc_fixture} burst 400 ${CMAKE_CURRENT_BINARY_DIR}/ptc2pam_burst.pam)
set(_ptc2pam_extra "")
vexo_ptc2pam_test(not_a_particle_file 1 "^ptc2pam: .*ptc2pam.json: not a particle file\n$"
                  ${PROJECT_SOURCE_DIR}/tests/data/mp/ptc2pam.json fountain 100 ${CMAKE_CURRENT_BINARY_DIR}/bad.pam)
vexo_ptc2pam_test(list_not_a_particle_file 1 "^ptc2pam: .*ptc2pam.json: not a particle file\n$"
                  --list ${PROJECT_SOURCE_DIR}/tests/data/mp/ptc2pam.json)
vexo_ptc2pam_test(missing_file 1 "^ptc2pam: cannot read .*no_such.ptc\n$"
                  --list ${PROJECT_SOURCE_DIR}/tests/data/mp/no_such.ptc)
vexo_ptc2pam_test(unknown_emitter 1 "^ptc2pam: .*ptc2pam_fixture.ptc: no emitter \"nothing\"\n$"
                  ${_ptc_fixture} nothing 100 ${CMAKE_CURRENT_BINARY_DIR}/bad.pam)
vexo_ptc2pam_test(usage 2 "^usage: ptc2pam" ${_ptc_fixture} fountain soon ${CMAKE_CURRENT_BINARY_DIR}/bad.pam)
