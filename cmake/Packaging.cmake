# Desktop integration, installation and the Debian package.

# Commands on the PATH: links to the programs in lib/quorvel.
foreach(program quorvel quorvel-cli quorvel-sim)
  if(program STREQUAL "quorvel" AND NOT QUORVEL_GUI)
    continue()
  endif()
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK \"../${QUORVEL_INSTALL_PROGRAM_DIR}/${program}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link}\")")
endforeach()

install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvel)

if(QUORVEL_GUI)
  install(FILES data/io.quorvel.Quorvel.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES data/io.quorvel.Quorvel.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES data/icons/quorvel.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES data/icons/quorvel-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME quorvel.png)
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvel <support@quorvel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Expired domain finder: list, measure and filter dropped names")
# CPack indents every line after the summary by one space itself.
set(CPACK_PACKAGE_DESCRIPTION
    "Lists the domain names deleted on a chosen day, narrows them by their make-up, measures\n\
each against eight web services side by side and hands the good ones out through the\n\
clipboard. Includes quorvel-cli for scripts and quorvel-sim, a simulator of the outside\n\
services.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries the programs link: the platform plugins that open a window, and a font
# with the Chinese characters of the window.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-noto-cjk")
set(CPACK_STRIP_FILES ON)
include(CPack)
