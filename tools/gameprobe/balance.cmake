# gameprobe.balance.LEVEL.PLAYER: the catalogue's levels played by the
# probe's players over seeds 1 to 10 each, all ten games of a check in one
# probe (tools/gameprobe/balance_check.cmake), one check per level and player
# so that they run side by side. Frames are of exactly 1/60 s: the runs count
# game time, not the machine's. What makes a level worth playing:
#   random (a random candy every 30 frames): at most 1.0 star on average from
#       level 2 on (over 30 games on levels 2 and 3; 2.2 on level 1, which anyone wins), and at most half of
#       its games won from level 4 on;
#   greedy (the largest group every 30 frames): every game won and at least
#       2.0 stars on average on every level, but 9 of 10 on levels 3 and 4,
#       whose greedy players the report sees win about 96 and 94 % (90 %
#       intervals from 89 and 86 %); on level 4 the net of linked candies
#       still sways under water for a few seconds after the start, and a
#       first tap about 3 s in (delays of 120 to 180 frames) can cost the level;
#   person (a person's pace, gameprobe_play.h): at least 9 games of 10 won on
#       levels 1 to 3 and 6 of 10 from level 4 on, 1.5 to 2.6 stars on
#       average on every level, and from level 2 on the time star in 2 to 8
#       games of 10 (9 on level 3), the score star likewise (1 to 8 on level
#       3; 0 to 3 on level 5, whose score star asks more than a plain win);
#       on level 5, whose person's average lies near its bound, and level 6,
#       whose share of three-star wins does (below), over thirty games, the
#       counts in proportion;
#   stars (person and random, where 5 games or more are won): neither star
#       comes with more than 90 % of the wins, three stars with at most 60 %
#       (the random tapper's time star only on level 1: from level 2 on it
#       wins only its quick games);
#   late_start (gameprobe.balance.LEVEL.late_start): the greedy player wins
#       whether its play starts 0, 30, 60, 120, 180 or 300 frames after the
#       level's start (its first tap 30 frames later still): no level depends
#       on the frame of the first tap (level 4: 4 of the 6, as above).
#       Level 3's greedy player wins 48 of the report's 50 delays (96 %, from
#       89 %), short of every delay, so five of these six are asked of it too.
#       Level 6's greedy player plays the same game whatever the seed (no
#       candies come) and wins from all of the report's 50 delays (fillers
#       laid orange, blue, red: with red first it lost at 0, 30, 60 and 61
#       frames, a purple pair slid away from its monster); five of these six
#       are still asked of it there.
#   start_delays (gameprobe.balance.2.start_delays): level 2's greedy
#       player from 51 first-tap moments, 30 to 520 frames after the level's
#       start in steps of 10 and 45, each with a seed of its own: at least 44
#       won (45 while a tap that took the blue group of level 2's first
#       lesson before its bubble came took the lesson with it: now the lesson
#       points at the next blue group and holds the field while it is read,
#       which spends one of the player's taps, and the game at 120 frames
#       ends otherwise). Until the pile runs down the game does not depend on the seed
#       (no candy comes before), so the moments, not the seeds, are what
#       vary: ten seeds of one moment play nearly one game. Its cannons once
#       woke only below eight shapes, and a field of waiting monsters and
#       single candies stood still: of seeds 1 to 8, 11 and 12 each at 30,
#       45, 120, 250 and 500 frames 32 of the 50 were won, none begun after
#       500 frames. The report's greedy player wins about 95 % of its delays
#       now, and level 2 asks five of late_start's six, as level 3 does.
# The checks keep fixed seeds and delays, so that CI plays the same games on
# every run. Ten games tell little: the balance report (scripts/balance.sh,
# docs/game.md) draws hundreds of fresh seeds per level and player and gives
# each share a 90 % interval. The levels are tuned on the report, never on
# these seeds, and each bound here lies inside what the report's interval
# allows for ten games; a check that passes only on a hand-picked seed or
# delay shows a level that is not balanced yet.
# The same check runs by hand over other seeds, or with other steps before
# the play step, e.g. -DFIRST_SEED=101 or -DPRE=settle (ctest -V -N -R NAME
# prints the command line).
# Every level of the catalogue (levels.list, tools/gameprobe/catalogue.cmake)
# gets its four checks from the one loop below: a level added there is played
# by all four players at the next build, with the bounds of "the later
# levels" above (levels 4 on) unless the loop gives it bounds of its own.
include(${CMAKE_CURRENT_LIST_DIR}/catalogue.cmake)
function(vexo_balance_test level file name)
  add_test(NAME gameprobe.balance.${level}.${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe> -DLEVEL=${level} -DSEEDS=10 ${ARGN}
                   -DLEVEL_FILE=${PROJECT_SOURCE_DIR}/content/data/levels/${file}.xml
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/balance_${level}_${name}
                   -P ${CMAKE_CURRENT_LIST_DIR}/balance_check.cmake)
  # The play reads the rest of the content from the package: never one
  # older than content/ (content.fresh_beside_levels,
  # tools/contentcheck/contentcheck.cmake); an edited level file alone does
  # not hold it back, as the play reads that file from content/.
  set_tests_properties(gameprobe.balance.${level}.${name} PROPERTIES TIMEOUT 900 LABELS balance
                       FIXTURES_REQUIRED content_fresh_beside_levels)
endfunction()

# The check plays the level file it reads the star score from: a level played
# from its file in place of level 7 (tests/data/levels/star_score.xml: one tap
# wins 250 points, its starScore 200) earns the score star it gives, and
# none of level 7's own play or score shows.
add_test(NAME gameprobe.balance_plays_its_level_file
         COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:gameprobe> -DLEVEL=7 -DSEEDS=1 -DPLAYER=greedy -DMIN_WINS=1
                 -DLEVEL_FILE=${PROJECT_SOURCE_DIR}/tests/data/levels/star_score.xml
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/gameprobe_runs/balance_plays_its_level_file
                 -P ${CMAKE_CURRENT_LIST_DIR}/balance_check.cmake)
set_tests_properties(gameprobe.balance_plays_its_level_file PROPERTIES TIMEOUT 300 PASS_REGULAR_EXPRESSION
  "level 7 greedy seed 1: won score 250 stars 3 \\(score and time\\) time 0\\.0\n")

vexo_catalogue_levels(_catalogue)
set(_level 0)
foreach(_file ${_catalogue})
  math(EXPR _level "${_level} + 1")
  set(_greedy_wins 10)
  set(_greedy_stars 2.0)
  set(_late_wins 6)
  if(_level EQUAL 2 OR _level EQUAL 3)
    set(_late_wins 5)
  endif()
  if(_level EQUAL 3)
    set(_greedy_wins 9)
  elseif(_level EQUAL 4)
    set(_greedy_wins 9)
    set(_late_wins 4)
  elseif(_level EQUAL 6)
    set(_late_wins 5)
  endif()
  vexo_balance_test(${_level} ${_file} greedy -DPLAYER=greedy -DMIN_WINS=${_greedy_wins} -DMIN_STARS=${_greedy_stars})
  vexo_balance_test(${_level} ${_file} late_start -DPLAYER=greedy -DDELAYS=0,30,60,120,180,300 -DMIN_WINS=${_late_wins})
  if(_level EQUAL 2)
    set(_delays 30 45)
    foreach(_delay RANGE 40 520 10)
      list(APPEND _delays ${_delay})
    endforeach()
    string(REPLACE ";" "," _delays "${_delays}")
    vexo_balance_test(${_level} ${_file} start_delays -DPLAYER=greedy -DDELAYS=${_delays} -DMIN_WINS=44)
  endif()

  # Stars that mean something, for the person and the random player: no
  # star that every win earns, and three stars not the rule (at most 60 % of
  # the wins, where the report's shares lie well under half: ten games'
  # shares spread widely). The greedy player, the expert's line, may earn all
  # three: on levels 5 to 7 no candy comes and it plays one game whatever
  # its seed or delay.
  set(_shares -DMAX_STAR_SHARE=90 -DMAX_THREE_STAR_SHARE=60)
  if(_level EQUAL 1)
    # Level 1 is won by anyone (its cannons refill the field until two
    # monsters are made), and its points grow with every candy taken: a fast
    # random tapper scores more than a person and finishes sooner, so its
    # stars are held down by the goals alone (the report: about 1.9 on
    # average, the person about 1.75, the greedy player 2.2 and more).
    vexo_balance_test(${_level} ${_file} random -DPLAYER=random -DMAX_STARS=2.2 ${_shares})
  else()
    # From level 2 on the random tapper wins only its quick games (a tap
    # every half second, faster than any person), so every win of it comes
    # with the time star whatever the goal: on level 3 the goal would have
    # to lie under 13.5 s for its share, and over 16.6 s for a person's two
    # time stars in ten. Its time star is not asked; its score star and
    # three stars are. It wins about a third of levels 2 and 3, so ten games
    # are a thin sample of its average: thirty there.
    set(_random_shares -DMAX_SCORE_STAR_SHARE=90 -DMAX_THREE_STAR_SHARE=60)
    if(_level LESS 4)
      vexo_balance_test(${_level} ${_file} random -DPLAYER=random -DSEEDS=30 -DMAX_STARS=1.0 ${_random_shares})
    else()
      vexo_balance_test(${_level} ${_file} random -DPLAYER=random -DMAX_STARS=1.0 -DMAX_WINS=5 ${_random_shares})
    endif()
  endif()

  if(_level EQUAL 1)
    vexo_balance_test(${_level} ${_file} person -DPLAYER=person -DMIN_WINS=9 -DMIN_STARS=1.5 -DMAX_STARS=2.6 ${_shares})
  else()
    set(_wins 6)
    if(_level LESS 4)
      set(_wins 9)
    endif()
    # The bounds on counts, for ten games.
    set(_score_stars_min 2)
    set(_score_stars_max 8)
    set(_time_stars_max 8)
    set(_person_seeds 10)
    if(_level EQUAL 3)
      # Level 3's person earns the time star in about two games of three and
      # the score star in about one of three (63 to 68 % and 26 to 34 % over
      # 200 fresh games of the report, the lessons held for their reading
      # time or not). Ten games give nine time stars about one run in twelve,
      # one score star about one in seven: the bounds lie inside what the
      # report allows for ten games (these ten seeds earned eight and two, then nine and
      # one once the lessons were held for their reading time, the report
      # unchanged; their games end 22.6 to 32.2 s, four within a second
      # under the goal of 28 s).
      set(_time_stars_max 9)
      set(_score_stars_min 1)
    endif()
    if(_level EQUAL 5)
      # Level 5 is cleared pair by pair, and a plain win scores 2550 points
      # (87 % of the person's wins in the report): its score star at
      # 2700 asks for more, a lid taken with its neighbours in a larger group
      # (the greedy player scores 3375), which the person's line finds in
      # about one win of eight. Its time star carries the person's average:
      # at 11.8 s about two wins of three earn it (at 13 s three of four, and
      # every win of these ten seeds). That average lies about 1.55 (1.52 to
      # 1.70 over 200 fresh games), at the bound of 1.5, so ten games are a
      # thin sample of it (the same ten seeds gave 1.90, then 1.30 once the
      # lessons were held for their reading time, the report unchanged):
      # thirty there.
      set(_score_stars_min 0)
      set(_score_stars_max 3)
      set(_person_seeds 30)
    endif()
    if(_level EQUAL 6)
      # Level 6's person earns all three stars in about 44 % of its wins
      # (40 to 45 % over 200 fresh games of the report, 2.0 stars on
      # average), and wins about seven games of ten: ten games give five
      # three-star wins of seven (71 %) about one run in six, which these ten
      # seeds did once the field was no longer held through a chain of
      # lessons (the report moved from 1.9 to 2.0 stars): thirty there.
      set(_person_seeds 30)
    endif()
    # Counts for more games in proportion.
    math(EXPR _wins "${_wins} * ${_person_seeds} / 10")
    math(EXPR _time_stars_min "2 * ${_person_seeds} / 10")
    math(EXPR _time_stars_max "${_time_stars_max} * ${_person_seeds} / 10")
    math(EXPR _score_stars_min "${_score_stars_min} * ${_person_seeds} / 10")
    math(EXPR _score_stars_max "${_score_stars_max} * ${_person_seeds} / 10")
    vexo_balance_test(${_level} ${_file} person -DPLAYER=person -DSEEDS=${_person_seeds} -DMIN_WINS=${_wins}
                      -DMIN_STARS=1.5 -DMAX_STARS=2.6 -DMIN_TIME_STARS=${_time_stars_min}
                      -DMAX_TIME_STARS=${_time_stars_max} -DMIN_SCORE_STARS=${_score_stars_min}
                      -DMAX_SCORE_STARS=${_score_stars_max} ${_shares})
  endif()
endforeach()
