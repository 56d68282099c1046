# gameprobe.qr_scan: the QR-code window's code, as the window shows it, reads
# (zbarimg, from Debian's zbar-tools) as the store link of the game's
# platform settings, the link its share texts give: at the design size and
# scaled up for a large window. gameprobe (TOOL) opens the window from the
# level selection (a second of game time after its pictures have loaded, once
# its buttons have come in and its input is on) and shoots it once it has
# shown.
#   cmake -DTOOL=... -DPLATFORM=.../platform_specific.xml -DWORK=... -P qr_scan_check.cmake
include(${CMAKE_CURRENT_LIST_DIR}/probe_run.cmake)
find_program(ZBARIMG zbarimg)
if(NOT ZBARIMG)
  message(FATAL_ERROR "zbarimg not found (bash scripts/deps.sh installs zbar-tools)")
endif()
file(REMOVE_RECURSE ${WORK})
set(STATUS 0)
set(ERROR "")
file(READ ${PLATFORM} platform)
string(REGEX MATCH "<StoreLink Url=\"([^\"]*)\"" _ "${platform}")
set(link "${CMAKE_MATCH_1}")
if(NOT link)
  message(FATAL_ERROR "no store link in ${PLATFORM}")
endif()
foreach(size 1024x768 1920x1080)
  gameprobe_checked_run(${WORK}/${size} SILENT ARGS --size ${size} --start LevelSelect settle frames:60 press:ButtonQRCode
                        "wait:window QRCodeWindow open" settle shown shot:qr.ppm)
  execute_process(COMMAND ${ZBARIMG} --quiet --raw ${WORK}/${size}/qr.ppm RESULT_VARIABLE read OUTPUT_VARIABLE decoded
                  ERROR_QUIET)
  string(REGEX REPLACE "\n$" "" decoded "${decoded}")
  if(NOT read EQUAL 0 OR NOT decoded STREQUAL link)
    message(FATAL_ERROR "the QR-code window at ${size} (${WORK}/${size}/qr.ppm) reads as \"${decoded}\" "
                        "(zbarimg status ${read}), not as the store link \"${link}\"")
  endif()
  message(STATUS "${size}: the code reads as ${decoded}")
endforeach()
