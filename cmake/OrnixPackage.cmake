# Installation in the standard places, and the Debian package built from it with CPack.
include(GNUInstallDirs)

install(TARGETS ornix-flight ornix-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The About window looks for the guide in <prefix>/share/doc/ornix-flight beside <prefix>/bin.
install(FILES docs/user-guide.html docs/recording-subtitles.png data/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ornix-flight)
# Debian policy: a native package's changelog as changelog.gz and a manual page for each program
# (made from its --help), compressed at most and reproducibly.
set(ORNIX_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${ORNIX_CHANGELOG_GZ}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/data/changelog > ${ORNIX_CHANGELOG_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog)
function(ornix_man_page program description)
  set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND help2man --no-info --name ${description} --version-string ${PROJECT_VERSION} --output ${page}
            $<TARGET_FILE:${program}>
    COMMAND gzip -9nf ${page}
    DEPENDS ${program} VERBATIM)
  set(ORNIX_MAN_PAGES ${ORNIX_MAN_PAGES} ${page}.gz PARENT_SCOPE)
endfunction()
ornix_man_page(ornix-flight "ground station for the Ornix Wi-Fi quadcopter")
ornix_man_page(ornix-sim "simulated Ornix drone for tests and experiments")
add_custom_target(ornix_package_docs ALL DEPENDS ${ORNIX_CHANGELOG_GZ} ${ORNIX_MAN_PAGES})
install(FILES ${ORNIX_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ornix-flight)
install(FILES ${ORNIX_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/ornix-flight.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/ornix-flight.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/ornix-flight.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES data/icons/${size}/ornix-flight.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CPACK_PACKAGE_NAME ornix-flight)
set(CPACK_PACKAGE_VENDOR "Ornix PC flight developers")
set(CPACK_PACKAGE_CONTACT "Ornix PC flight developers <ornix-flight@ornix.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ground station for the Ornix Wi-Fi quadcopter")
# Lines of the extended description stay within Debian's 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Flies the Ornix quadcopter over its own Wi-Fi network with a game joystick,\n\
the keyboard or on-screen buttons; shows its live video with a flight-data\n\
panel, its battery, altitude, heading, speeds and Wi-Fi quality; reads and\n\
changes its flight and video settings; logs, plots and replays each flight;\n\
records the video. A built-in simulator (ornix-sim) stands in for the drone.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ornix-flight)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries the programs link are computed by dpkg-shlibdeps. GStreamer's elements and
# Qt's platform plugins are loaded at run time, so no tool can see them: they are named here, one
# package for each plugin an element the programs create comes from (the package test checks it):
# the video path and the recording (base, good, bad), the decoders and the simulator's MPEG-4
# encoder (libav), the simulator's H.264 encoder (ugly).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, \
gstreamer1.0-plugins-ugly, gstreamer1.0-libav, qt6-qpa-plugins")
include(CPack)
