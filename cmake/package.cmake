# What the Debian package installs, and CPack's settings for it. `scripts/package` builds the files made
# here (the icon's PNGs, the manual pages, the changelog) with the `vorrel-package-files` target, which is
# not part of `all`: everyday builds need neither rsvg-convert nor help2man.
include(GNUInstallDirs)

set(VORREL_APP_ID org.vorrel.ProjectVorrel)
set(VORREL_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(VORREL_PACKAGE_OUT ${PROJECT_BINARY_DIR}/package-files)

find_program(RSVG_CONVERT rsvg-convert)
find_program(HELP2MAN help2man)
find_program(GZIP gzip)

set(icon_svg ${VORREL_PACKAGING}/${VORREL_APP_ID}.svg)
set(package_outputs)
foreach(size 48 128 256)
  set(png ${VORREL_PACKAGE_OUT}/icons/${size}/${VORREL_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VORREL_PACKAGE_OUT}/icons/${size}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${icon_svg}
    DEPENDS ${icon_svg} VERBATIM)
  list(APPEND package_outputs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual pages come from each program's --help (help2man), compressed as Debian keeps them.
foreach(program vorrel project-vorrel)
  if(program STREQUAL vorrel)
    set(summary "work on the vorrels of ~/Projects/Vorrels from the command line")
  else()
    set(summary "local-first desktop workspace for hands-on engineering projects")
  endif()
  set(page ${VORREL_PACKAGE_OUT}/man/${program}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VORREL_PACKAGE_OUT}/man
    COMMAND ${HELP2MAN} --no-info --section=1 --name=${summary}
            --version-string=${PROJECT_VERSION} --output=${page} $<TARGET_FILE:${program}>
    COMMAND ${GZIP} -9nf ${page}
    DEPENDS ${program} VERBATIM)
  list(APPEND package_outputs ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

set(changelog ${VORREL_PACKAGE_OUT}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VORREL_PACKAGE_OUT}
  COMMAND ${GZIP} -9nc ${VORREL_PACKAGING}/changelog > ${changelog}
  DEPENDS ${VORREL_PACKAGING}/changelog VERBATIM)
list(APPEND package_outputs ${changelog})

add_custom_target(vorrel-package-files DEPENDS ${package_outputs})

install(TARGETS project-vorrel vorrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VORREL_PACKAGING}/${VORREL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VORREL_PACKAGING}/${VORREL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${VORREL_PACKAGING}/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/project-vorrel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME project-vorrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "project-vorrel developers")
set(CPACK_PACKAGE_CONTACT "project-vorrel developers <maintainers@vorrel.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "local-first workspace for hands-on engineering projects")
# The control file keeps the lines as written: at most 80 characters each.
set(CPACK_PACKAGE_DESCRIPTION "Each project is a vorrel: one folder under ~/Projects/Vorrels holding a
fixed tree of subfolders, a small descriptor and markdown files that any other
tool can read and edit. The desktop program keeps a project's direction, action
board, session logs, media and context pack; the command-line program vorrel
works on the same folders.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://vorrel.org)
# The libraries the programs link come from dpkg-shlibdeps. The web engine's helper process, and the Qt
# plugins the program loads (xcb's come with libqt6gui6, the Wayland platform, the SVG icon engine and the
# WebP reader for thumbnails do not), are found only at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6webenginecore6-bin, qt6-wayland, libqt6svg6, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
