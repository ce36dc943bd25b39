# Installing zuvelo as a desktop program (cmake --install, any prefix) and its Debian package
# (cpack -G DEB). Installed system-wide, the program keeps its files in the per-user data folder.
include(GNUInstallDirs)

install(TARGETS zuvelo-sms RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Found there by an executable in <prefix>/bin that has no "lng" beside it.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/lng/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zuvelo/lng)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/cz.zuvelo.sms.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/cz.zuvelo.sms.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

set(CPACK_PACKAGE_NAME zuvelo)
set(CPACK_PACKAGE_VENDOR zuvelo)
set(CPACK_PACKAGE_CONTACT "zuvelo <info@zuvelo.cz>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SMS messages to a repair shop's customers")
set(CPACK_PACKAGE_DESCRIPTION
    "zuvelo lets the clerk of a small repair shop send SMS messages to customers through a web
SMS gateway, one number or a checked list in bulk, and keeps the history of everything sent
and received with its delivery reports and the customers' answers.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.zuvelo.cz")
set(CPACK_PACKAGE_FILE_NAME "zuvelo_${PROJECT_VERSION}_amd64")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
# The libraries it links are found by dpkg-shlibdeps; Qt's plugins are loaded at run time, so
# they are named here: the SQLite driver for the history and the platform plugins.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins")
# The host's SQL Server database through ODBC, and Qt's own translated dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-odbc, unixodbc, tdsodbc, qt6-translations-l10n")
include(CPack)
