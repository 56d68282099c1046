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
# PROFILE, when set, names FILE instead.
function(vexo_profiledump_test name status expected error from size)
  set(file ${_profile_work}/${name}.dat)
  if(PROFILE)
    set(file ${PROFILE})
  endif()
  if(expected)
    set(expected ${_profiles}/${expected})
  endif()
  if(from)
    set(from ${_profiles}/${from})
  endif()
  add_test(NAME profiledump.${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:profiledump> "-DARGS=${ARGN}"
                   "-DFILE=${file}" -DFROM=${from} -DBLOCK=${BLOCK} -DSTATUS=${status}
                   -DEXPECTED=${expected} "-DERROR=${error}" -DSIZE=${size}
                   -P ${CMAKE_CURRENT_LIST_DIR}/profiledump_check.cmake)
  set_tests_properties(profiledump.${name} PROPERTIES TIMEOUT 60)
endfunction()

# No file and nothing to save: it says so, prints nothing, writes nothing.
vexo_profiledump_test(missing 1 empty.out "^profiledump: [^\n]*/missing\\.dat: the file does not exist \\(No such file or directory\\)\n$"
                      "" absent ${_profile_work}/missing.dat)
# FILE is a path as it stands: a "%" in it is part of its name, no path macro.
set(PROFILE "${_profile_work}/x%app_path%y%temp_path%.dat")
vexo_profiledump_test(percent_name 0 odd.out "" odd.dat 82 ${PROFILE})
set(PROFILE "${_profile_work}/x%app_path%y%temp_path%missing.dat")
vexo_profiledump_test(percent_missing 1 empty.out "^profiledump: [^\n]*/x%app_path%y%temp_path%missing\\.dat: the file does not exist"
                      "" absent ${PROFILE})
unset(PROFILE)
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
