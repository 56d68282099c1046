# gameprobe.states: the checkers of gameprobe's "state" lines (FIELDCHECK,
# HINTCHECK, RESTCHECK) read small outputs of DATA and give their verdicts
# and reports word for word. The outputs hold what a run prints besides the
# states: the steps' own lines, lines of kinds the checkers do not know
# (a "time" line before, inside and after a state, "gravity"), the level's
# end followed by a later state (the field and hint checks stop at the end,
# the rest check reads on), and lines whose numbers cannot be read.
set(_failures "")
# expect(<checker> <output file> "<arguments after the client size>" <status> <report>)
function(expect checker output arguments status report)
  separate_arguments(arguments)
  execute_process(COMMAND ${checker} ${DATA}/${output} 1024 768 ${arguments} RESULT_VARIABLE got_status
                  OUTPUT_VARIABLE got_report)
  if(NOT got_status STREQUAL status OR NOT got_report STREQUAL report)
    get_filename_component(name ${checker} NAME)
    string(APPEND _failures "${name} ${output} ${arguments}: status ${got_status} (not ${status}), report:\n"
           "${got_report}(expected:\n${report})\n")
    set(_failures "${_failures}" PARENT_SCOPE)
  endif()
endfunction()

expect(${FIELDCHECK} field_rests.txt "" 0 "5 states checked, 0 faults\n")
expect(${FIELDCHECK} field_faults.txt "" 1
       "60 fault: unreadable link line: 60 link 2 1 167.0
60 fault: shape 1 at (1100.0, 600.0) is outside the field (32.0, 24.0, 960.0 x 720.0)
60 fault: shape 2 at (200.0, 600.0) (radius 33.0) is drawn under the heads-up display's ScoreBack (150.0, 550.0, 200.0 x 20.0)
60 fault: a link's end (133.0, 600.0) lies 967.0 from shape 1 at (1100.0, 600.0)
1 states checked, 4 faults\n")
expect(${FIELDCHECK} hints.txt "" 0 "2 states checked, 0 faults\n")

expect(${RESTCHECK} field_rests.txt "1 6 8" 0
       "last shape came or went at frame 60; from frame 90 to 180 the mean x of 2 shapes swings 0.1 px (at most 6.0), the largest step between states is 0.2 px (shape 1 at frame 150; at most 8.0)\n")
expect(${RESTCHECK} field_rests.txt "1 6 0.1" 1
       "last shape came or went at frame 60; from frame 90 to 180 the mean x of 2 shapes swings 0.1 px (at most 6.0), the largest step between states is 0.2 px (shape 1 at frame 150; at most 0.1)\n")
expect(${RESTCHECK} field_faults.txt "1 6 8" 1
       "the shapes still came or went at frame 120: 0 states after it, 1 + 4 needed\n")

set(_hint_faults "90 fault: unreadable glow line: 90 glow 300.0 600.0
90 fault: unreadable hint line: 90 hint 500.0 300.0 600.0
90 fault: the bubble (250.0, 550.0, 200.0 x 100.0) covers the highlighted objects (267.0, 567.0, 66.0 x 66.0)
1 hints checked, 3 faults\n")
expect(${HINTCHECK} hints.txt "1" 1 "${_hint_faults}")
expect(${HINTCHECK} hints.txt "2" 1 "${_hint_faults}fault: 1 hints with an arrow shown, fewer than 2\n")
expect(${HINTCHECK} field_rests.txt "0" 0 "0 hints checked, 0 faults\n")

if(_failures)
  message(FATAL_ERROR "${_failures}")
endif()
