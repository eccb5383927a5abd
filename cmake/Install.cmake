# `cmake --install <build> --prefix <prefix>`: the programs, their data, the desktop entry, the mime
# package, the icons and the AppStream metainfo. The installed programs find their data in
# <prefix>/share/mozaro/data (beside ../share of their own folder).
include(GNUInstallDirs)
if(TARGET mozaro)
  install(TARGETS mozaro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET mozaro-cli)
  install(TARGETS mozaro-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/mozaro/data)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/mozaro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/mozaro-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME mozaro.xml)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.tessaly.Mozaro.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
if(EXISTS ${PROJECT_SOURCE_DIR}/data/Icon/hicolor)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/Icon/hicolor/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
endif()
