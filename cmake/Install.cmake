# What `cmake --install` puts in place, and the Debian package CPack makes of it.
include(GNUInstallDirs)

set(TESSARO_APP_ID org.tessaro.Tessaro)
set(TESSARO_ICON_SIZES 16 24 32 48 64 128 256 512)

# The icon's PNG sizes, drawn at build time by the same code as the window's icon.
add_executable(tessaro_make_icons tools/MakeIcons.cpp)
target_link_libraries(tessaro_make_icons PRIVATE tessaro_imaging)
set(icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(icon_files)
foreach(size IN LISTS TESSARO_ICON_SIZES)
  list(APPEND icon_files ${icon_dir}/${size}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
  COMMAND tessaro_make_icons ${icon_dir} ${TESSARO_ICON_SIZES}
  DEPENDS tessaro_make_icons
  COMMENT "Drawing the icon")
add_custom_target(tessaro_icons ALL DEPENDS ${icon_files})

configure_file(data/${TESSARO_APP_ID}.metainfo.xml ${CMAKE_CURRENT_BINARY_DIR}/${TESSARO_APP_ID}.metainfo.xml @ONLY)

install(TARGETS tessaro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/${TESSARO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${TESSARO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/icons/${TESSARO_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS TESSARO_ICON_SIZES)
  install(FILES ${icon_dir}/${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${TESSARO_APP_ID}.png)
endforeach()

set(CPACK_PACKAGE_NAME tessaro)
set(CPACK_PACKAGE_VENDOR "The Tessaro authors")
set(CPACK_PACKAGE_CONTACT "${TESSARO_APP_AUTHOR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Align two raster images by hand")
set(CPACK_PACKAGE_DESCRIPTION
    "Tessaro aligns two raster images graphically: mark pairs of corresponding points and it fits a twelve-parameter transform between them.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tessaro)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESSARO_APP_AUTHOR}")
# The libraries the program links, found by dpkg-shlibdeps; the plug-ins Qt loads at run time
# (the X11 platform and the TIFF reader) on top.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-image-formats-plugins")
include(CPack)
