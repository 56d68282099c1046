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
function(vexo_ptc2pam_test name fail message)
  add_test(NAME ptc2pam.${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:ptc2pam> "-DARGS=${ARGN}" -DFAIL=${fail}
                   "-DSTDERR=${message}" ${_ptc2pam_extra}
                   -P ${CMAKE_CURRENT_LIST_DIR}/ptc2pam_check.cmake)
endfunction()
set(_ptc2pam_extra "-DSTDOUT=fx_game_birth\nfx_game_ice_cut\nfx_game_trail\nfx_main_bg\nfx_night_bg\nfx_underwater_bg\nfx_air_bg\n")
vexo_ptc2pam_test(list_game_effects 0 "" --list ${VEXO_CONTENT_DATA}/game/fx.ptc)
set(_ptc2pam_extra -DEXPECTED=${PROJECT_SOURCE_DIR}/tests/data/mp/ptc2pam_fountain.pam
                   -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/ptc2pam_fountain.pam)
vexo_ptc2pam_test(fountain 0 "" ${_ptc_fixture} fountain 1000 ${CMAKE_CURRENT_BINARY_DIR}/ptc2pam_fountain.pam
                  --seed 7)
set(_ptc2pam_extra -DEXPECTED=${PROJECT_SOURCE_DIR}/tests/data/mp/ptc2pam_burst.pam
                   -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/ptc2pam_burst.pam)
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
