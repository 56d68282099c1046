# What `cmake --install build --prefix P` puts under P: the program (and the
# game it starts, tibbolumo-game) with its data package and the dialogs' font
# in lib/tibbolumo/ (the program finds
# them beside itself, wherever it is started from), a link bin/tibbolumo to
# it, the fonts' licence, the desktop entry (share/applications) and the
# icon in the hicolor theme (256 x 256 and 48 x 48, drawn by menupics).
include(GNUInstallDirs)
set(_tibbolumo_dir lib/tibbolumo)
install(TARGETS tibbolumo tibbolumo_program RUNTIME DESTINATION ${_tibbolumo_dir})
install(FILES ${VEXO_DATA_PACKAGE} DESTINATION ${_tibbolumo_dir})
install(FILES ${PROJECT_SOURCE_DIR}/content/fonts/DejaVuSans.ttf ${PROJECT_SOURCE_DIR}/content/fonts/LICENSE.DejaVu
        DESTINATION ${_tibbolumo_dir}/fonts)
install(FILES ${PROJECT_SOURCE_DIR}/content/fonts/LICENSE.DejaVu DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tibbolumo)
# bin/tibbolumo -> ../lib/tibbolumo/tibbolumo (relative, so that the prefix
# can move).
install(CODE "
  set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${_bin}\")
  file(RELATIVE_PATH _target \"\${_bin}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${_tibbolumo_dir}/tibbolumo\")
  file(CREATE_LINK \"\${_target}\" \"\${_bin}/tibbolumo\" SYMBOLIC)
  message(STATUS \"Installing: \${_bin}/tibbolumo -> \${_target}\")
")
install(FILES ${PROJECT_SOURCE_DIR}/content/desktop/tibbolumo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(_size 256 48)
  install(FILES ${CMAKE_BINARY_DIR}/content/data/icons/tibbolumo_${_size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps RENAME tibbolumo.png)
endforeach()
