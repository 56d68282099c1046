# One level's balance for one player: gameprobe (TOOL) plays level LEVEL
# with "play:PLAYER" once for each seed FIRST_SEED (default 1) .. FIRST_SEED +
# SEEDS - 1, all in one process (one game per seed, "next" between them, in
# the folder WORK with its own user folders), and reads each game's
# "finished" line. PRE (a list of steps, e.g. "settle") comes between the
# level's start and the play step. With DELAYS (frame counts with commas
# between them) there is one game for each count instead, seeds from
# FIRST_SEED on, whose play step follows a "frames:N" step of that count: the
# player's first tap comes that much later. With SEED_LIST (seeds and ranges
# with commas between them, "1-8,11,12") every listed seed plays once with
# every count of DELAYS (once without DELAYS): one probe for each count and
# run of consecutive seeds, in a folder of its own under WORK. The runs play
# in a 1024 x 768 window (the players' frames are walked, not drawn, so the
# size costs nothing), without a sound device (the results come from the
# scene, and each game would open and close one).
#
# Prints the games and the totals; fails when the probe does not end with
# status 0 and a finished line for every game, or when a count is out of its
# bounds, each checked when given: MIN_WINS, MAX_WINS (games won), MIN_STARS,
# MAX_STARS (average stars per game, to a tenth), MIN_TIME_STARS,
# MAX_TIME_STARS, MIN_SCORE_STARS, MAX_SCORE_STARS (games that earned the time
# star and the score star), and, over the games won when at least
# SHARE_MIN_WINS (5) are (a share of fewer says little), MAX_STAR_SHARE (the
# percentage of wins that earned the time star, and that of the score star:
# below 100, no star comes with every win) and MAX_THREE_STAR_SHARE (the
# percentage of wins with all three stars: three stars are not the rule).
# Which stars a win earned: the score star when the score reaches the level
# file's (LEVEL_FILE) starScore, the time star makes up the rest of the
# stars. The probe plays that very file in place of the
# package's level (gameprobe --level-file), so the play and the star score
# come from one place: a level file changed since the last build is judged by
# its own play, never by the package's older one.
# Lists keep their empty elements.
cmake_policy(SET CMP0007 NEW)
include(${CMAKE_CURRENT_LIST_DIR}/probe_run.cmake)
file(REMOVE_RECURSE ${WORK})
set(STATUS 0)
set(ERROR "")
if(NOT DEFINED FIRST_SEED)
  set(FIRST_SEED 1)
endif()

# The score the score star needs.
file(READ ${LEVEL_FILE} level_text)
if(NOT level_text MATCHES "<Property Name=\"starScore\">[ \t\r\n]*<string>([0-9]+)</string>")
  message(FATAL_ERROR "${LEVEL_FILE} gives no starScore")
endif()
set(star_score ${CMAKE_MATCH_1})

# play_games(FIRST WAITS...): one probe that plays one game per wait ("-" for
# none, else a frame count), seeds from FIRST on, "next" between them; each
# game's seed, wait and lines are appended to game_seeds, game_waits and
# game_blocks (its lines with "|" between them).
set(game_seeds "")
set(game_waits "")
set(game_blocks "")
function(play_games first)
  set(steps "")
  set(games 0)
  foreach(wait IN LISTS ARGN)
    if(games GREATER 0)
      list(APPEND steps next)
    endif()
    list(APPEND steps wait:level ${PRE})
    if(NOT wait STREQUAL "-")
      list(APPEND steps frames:${wait})
    endif()
    list(APPEND steps play:${PLAYER})
    math(EXPR games "${games} + 1")
  endforeach()
  set(args --size 1024x768 --seed ${first} --level ${LEVEL} --level-file ${LEVEL_FILE} ${steps})
  # Each probe in a folder of its own, with user folders of its own.
  list(LENGTH game_seeds probe)
  gameprobe_checked_run(${WORK}/probe_${probe} SILENT ARGS ${args})
  # One block of lines per game, each starting with its "0 seed N" line (a
  # probe that plays one game prints none).
  string(REPLACE ";" "," output "${probe_output}")
  if(games EQUAL 1)
    set(output "0 seed ${first}\n${output}")
  endif()
  string(REGEX REPLACE "(^|\n)0 seed " "\\1;" blocks "${output}")
  list(POP_FRONT blocks)
  list(LENGTH blocks count)
  if(NOT count EQUAL games)
    message(FATAL_ERROR "gameprobe ${args} played ${count} of ${games} games:\n${probe_output}")
  endif()
  foreach(block IN LISTS blocks)
    if(NOT block MATCHES "^([0-9]+)\n")
      message(FATAL_ERROR "gameprobe ${args}: a game without its seed:\n${probe_output}")
    endif()
    list(APPEND game_seeds ${CMAKE_MATCH_1})
    string(REPLACE "\n" "|" block "${block}")
    list(APPEND game_blocks "${block}")
  endforeach()
  set(game_seeds "${game_seeds}" PARENT_SCOPE)
  list(APPEND game_waits ${ARGN})
  set(game_waits "${game_waits}" PARENT_SCOPE)
  set(game_blocks "${game_blocks}" PARENT_SCOPE)
endfunction()

if(DEFINED DELAYS)
  string(REPLACE "," ";" DELAYS "${DELAYS}")
endif()
if(DEFINED SEED_LIST)
  # Every listed seed ("1-8,11,12") once with every delay (or once): one
  # probe per delay and run of consecutive seeds.
  string(REPLACE "," ";" parts "${SEED_LIST}")
  set(runs "")
  foreach(part IN LISTS parts)
    if(part MATCHES "^([0-9]+)-([0-9]+)$")
      math(EXPR count "${CMAKE_MATCH_2} - ${CMAKE_MATCH_1} + 1")
      list(APPEND runs "${CMAKE_MATCH_1}:${count}")
    elseif(part MATCHES "^[0-9]+$")
      list(APPEND runs "${part}:1")
    else()
      message(FATAL_ERROR "SEED_LIST ${SEED_LIST}: not a seed or a range: ${part}")
    endif()
  endforeach()
  set(delays -)
  if(DEFINED DELAYS)
    set(delays ${DELAYS})
  endif()
  foreach(delay IN LISTS delays)
    foreach(run IN LISTS runs)
      string(REPLACE ":" ";" run "${run}")
      list(GET run 0 first)
      list(GET run 1 count)
      set(waits "")
      foreach(_ RANGE 1 ${count})
        list(APPEND waits ${delay})
      endforeach()
      play_games(${first} ${waits})
    endforeach()
  endforeach()
elseif(DEFINED DELAYS)
  play_games(${FIRST_SEED} ${DELAYS})
else()
  set(waits "")
  foreach(_ RANGE 1 ${SEEDS})
    list(APPEND waits -)
  endforeach()
  play_games(${FIRST_SEED} ${waits})
endif()
list(LENGTH game_seeds games)

set(wins 0)
set(stars 0)
set(time_stars 0)
set(score_stars 0)
set(three_stars 0)
set(report "")
set(index 0)
foreach(block IN LISTS game_blocks)
  list(GET game_seeds ${index} seed)
  if(NOT block MATCHES "\\|[0-9]+ finished (won|lost) ([0-9]+) ([0-3]) ([0-9.]+)\\|")
    string(REPLACE "|" "\n" block "${block}")
    message(FATAL_ERROR "level ${LEVEL} ${PLAYER}: seed ${seed} printed no finished line:\n${block}")
  endif()
  set(result ${CMAKE_MATCH_1})
  set(score ${CMAKE_MATCH_2})
  set(earned ${CMAKE_MATCH_3})
  set(time ${CMAKE_MATCH_4})
  math(EXPR stars "${stars} + ${earned}")
  set(which "")
  if(result STREQUAL "won")
    math(EXPR wins "${wins} + 1")
    set(score_star 0)
    if(NOT score LESS star_score)
      set(score_star 1)
      math(EXPR score_stars "${score_stars} + 1")
      list(APPEND which score)
    endif()
    math(EXPR time_star "${earned} - 1 - ${score_star}")
    if(earned EQUAL 3)
      math(EXPR three_stars "${three_stars} + 1")
    endif()
    if(time_star EQUAL 1)
      math(EXPR time_stars "${time_stars} + 1")
      list(APPEND which time)
    endif()
  endif()
  set(delay "")
  list(GET game_waits ${index} frames)
  if(NOT frames STREQUAL "-")
    set(delay " after ${frames} frames")
  endif()
  if(NOT which STREQUAL "")
    string(REPLACE ";" " and " which "${which}")
    set(which " (${which})")
  endif()
  string(APPEND report "level ${LEVEL} ${PLAYER} seed ${seed}${delay}: ${result} score ${score} stars ${earned}${which} time ${time}\n")
  math(EXPR index "${index} + 1")
endforeach()

# The average with two decimals, in hundredths to stay in whole numbers.
math(EXPR hundredths "${stars} * 100 / ${games}")
math(EXPR whole "${hundredths} / 100")
math(EXPR part "${hundredths} % 100")
if(part LESS 10)
  set(part "0${part}")
endif()
message("${report}level ${LEVEL} ${PLAYER}: ${wins} of ${games} won, ${whole}.${part} stars on average, "
        "${time_stars} time stars, ${score_stars} score stars, ${three_stars} wins with three stars")

function(check_count name value what)
  if(DEFINED MIN_${name} AND value LESS MIN_${name})
    message(FATAL_ERROR "level ${LEVEL} ${PLAYER}: ${value} ${what}, below MIN_${name} ${MIN_${name}}")
  endif()
  if(DEFINED MAX_${name} AND value GREATER MAX_${name})
    message(FATAL_ERROR "level ${LEVEL} ${PLAYER}: ${value} ${what}, above MAX_${name} ${MAX_${name}}")
  endif()
endfunction()
check_count(WINS ${wins} "games won")
check_count(TIME_STARS ${time_stars} "time stars")
check_count(SCORE_STARS ${score_stars} "score stars")

# Shares of the games won, in whole percent.
if(NOT DEFINED SHARE_MIN_WINS)
  set(SHARE_MIN_WINS 5)
endif()
if(NOT wins LESS SHARE_MIN_WINS)
  function(check_share name count what)
    if(DEFINED ${name})
      math(EXPR share "${count} * 100 / ${wins}")
      if(share GREATER ${name})
        message(FATAL_ERROR "level ${LEVEL} ${PLAYER}: ${count} of ${wins} wins ${what} (${share} %), "
                            "above ${name} ${${name}} %")
      endif()
    endif()
  endfunction()
  # MAX_STAR_SHARE bounds both stars, MAX_TIME_STAR_SHARE and
  # MAX_SCORE_STAR_SHARE one of them.
  foreach(_star TIME SCORE)
    if(NOT DEFINED MAX_${_star}_STAR_SHARE AND DEFINED MAX_STAR_SHARE)
      set(MAX_${_star}_STAR_SHARE ${MAX_STAR_SHARE})
    endif()
  endforeach()
  check_share(MAX_TIME_STAR_SHARE ${time_stars} "earned the time star")
  check_share(MAX_SCORE_STAR_SHARE ${score_stars} "earned the score star")
  check_share(MAX_THREE_STAR_SHARE ${three_stars} "earned three stars")
endif()
# Star bounds compare hundredths of the average.
foreach(bound MIN_STARS MAX_STARS)
  if(DEFINED ${bound})
    string(REGEX MATCH "^([0-9]+)(\\.([0-9]))?" _ "${${bound}}")
    set(tenths "${CMAKE_MATCH_3}")
    if(tenths STREQUAL "")
      set(tenths 0)
    endif()
    math(EXPR limit "${CMAKE_MATCH_1} * 100 + ${tenths} * 10")
    string(SUBSTRING ${bound} 0 3 compare)
    if(compare STREQUAL "MIN" AND hundredths LESS limit)
      message(FATAL_ERROR "level ${LEVEL} ${PLAYER}: ${whole}.${part} stars on average, below ${${bound}}")
    elseif(compare STREQUAL "MAX" AND hundredths GREATER limit)
      message(FATAL_ERROR "level ${LEVEL} ${PLAYER}: ${whole}.${part} stars on average, above ${${bound}}")
    endif()
  endif()
endforeach()
