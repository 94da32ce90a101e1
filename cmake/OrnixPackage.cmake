# Installation in the standard places, and the Debian package built from it with CPack.
include(GNUInstallDirs)

install(TARGETS ornix-flight ornix-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The About window looks for the guide in <prefix>/share/doc/ornix-flight beside <prefix>/bin.
install(FILES docs/user-guide.html docs/recording-subtitles.png DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ornix-flight)
install(FILES data/ornix-flight.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/ornix-flight.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/ornix-flight.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES data/icons/${size}/ornix-flight.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CPACK_PACKAGE_NAME ornix-flight)
set(CPACK_PACKAGE_VENDOR "Ornix PC flight developers")
set(CPACK_PACKAGE_CONTACT "Ornix PC flight developers <ornix-flight@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ground station for the Ornix Wi-Fi quadcopter")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ornix-flight)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries the programs link are computed by dpkg-shlibdeps. GStreamer's decoders and
# Qt's platform plugins are loaded at run time, so no tool can see them: they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav, qt6-qpa-plugins")
include(CPack)
