# profiledump [--levels N] [--rewrite COUNT] FILE: a profile file loaded
# against a catalogue of N levels, optionally saved COUNT times, its fields
# printed (tools/profiledump/profiledump.cpp).
add_executable(profiledump ${CMAKE_CURRENT_LIST_DIR}/profiledump.cpp)
target_link_libraries(profiledump PRIVATE tibbolumo_game)

set(_profiles ${PROJECT_SOURCE_DIR}/tests/data/profile)
set(_profile_work ${CMAKE_CURRENT_BINARY_DIR}/profiledump_files)
file(MAKE_DIRECTORY ${_profile_work})
# profiledump.NAME: see tools/profiledump/profiledump_check.cmake. FILE is
# ${_profile_work}/NAME.dat; FROM a fixture of tests/data/profile or empty.
function(vexo_profiledump_test name status expected error from size)
  if(expected)
    set(expected ${_profiles}/${expected})
  endif()
  if(from)
    set(from ${_profiles}/${from})
  endif()
  add_test(NAME profiledump.${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:profiledump> "-DARGS=${ARGN}"
                   -DFILE=${_profile_work}/${name}.dat -DFROM=${from} -DBLOCK=${BLOCK} -DSTATUS=${status}
                   -DEXPECTED=${expected} "-DERROR=${error}" -DSIZE=${size}
                   -P ${CMAKE_CURRENT_LIST_DIR}/profiledump_check.cmake)
  set_tests_properties(profiledump.${name} PROPERTIES TIMEOUT 60)
endfunction()

# No file: a new profile, and nothing is written.
vexo_profiledump_test(new 0 new.out "" "" absent ${_profile_work}/new.dat)
# Three saves of a new profile: 46 + 9 x 3 bytes.
vexo_profiledump_test(rewrite 0 rewritten.out "" "" 73 --rewrite 3 ${_profile_work}/rewrite.dat)
# Every field away from its default; the fourth record is dropped for three levels.
vexo_profiledump_test(odd 0 odd.out "" odd.dat 82 ${_profile_work}/odd.dat)
# Five levels: the fourth record is taken, the fifth level keeps the
# catalogue's values; the save writes five records.
vexo_profiledump_test(odd_levels5 0 odd_levels5.out "" odd.dat 91
                      --levels 5 --rewrite 1 ${_profile_work}/odd_levels5.dat)
# The save's folder is a plain file: nothing saved, one line why, status 1.
set(BLOCK ${_profile_work}/blocked)
vexo_profiledump_test(blocked_save 1 blocked.out "^Profile not saved to [^\n]*/blocked/profile.dat: [^\n]*Not a directory\n$"
                      "" absent --rewrite 2 ${_profile_work}/blocked/profile.dat)
unset(BLOCK)
vexo_profiledump_test(usage 2 "" "^usage: profiledump \\[--levels N\\] \\[--rewrite COUNT\\] FILE\n$" "" ""
                      --rewrite many ${_profile_work}/usage.dat)
