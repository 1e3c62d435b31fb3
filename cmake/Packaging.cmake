# Installation and the Debian package.
#
# `cmake --install` lays out the program as a desktop system expects it (paths below the
# prefix, /usr in the package):
#
#   lib/tivor-qualitativ/         the program, qdtool, the key-data file and the help page: the
#                                 program reads the files named like itself from its own folder
#   bin/                          relative links to the program and to qdtool
#   share/applications/           the desktop entry with the action "Ansicht/Drucken"
#   share/mime/packages/          the shared-mime-info package for .qd and .qdv
#   share/icons/hicolor/          the icon, scalable and 16 to 256 pixels, for the program and
#                                 for the file type
#   share/metainfo/               the AppStream metainfo
#   share/man/de/man1/            German man pages of the program and of qdtool
#
# The program resolves its own path through the links (/proc/self/exe), so the files next to
# the real executable are found however it was started.
#
# `cpack` (scripts/package) makes a .deb of the same layout below /usr. Installing does not
# build: build first, then install or package what was built.

set(TIVOR_PACKAGE_NAME tivor-qualitativ)
# The desktop's name for the program: desktop entry, icon and metainfo.
set(TIVOR_APP_ID de.tivor.qualitativ)
# The file type the program registers for .qd and .qdv (see app/FileTypes.cpp).
set(TIVOR_MIME_TYPE application/x-zezurireradurez)
set(TIVOR_MIME_ICON application-x-zezurireradurez)
set(TIVOR_PROGRAM_DIR lib/${TIVOR_PACKAGE_NAME})
set(TIVOR_PACKAGE_MAINTAINER "TIVOR qualitativ <tivor@localhost>" CACHE STRING
    "Maintainer named in the Debian package")

set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(_tivor_pkg_src ${CMAKE_SOURCE_DIR}/packaging)
set(_tivor_pkg_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_tivor_pkg_out}/bin ${_tivor_pkg_out}/man)

if(TARGET ${TIVOR_EXE_NAME})
  target_compile_definitions(${TIVOR_EXE_NAME} PRIVATE TIVOR_APP_ID="${TIVOR_APP_ID}")
endif()

# --- the program folder and the links in bin/ ---------------------------------------------
set(_tivor_programs)
foreach(_target ${TIVOR_EXE_NAME} qdtool)
  if(TARGET ${_target})
    list(APPEND _tivor_programs ${_target})
    file(CREATE_LINK ../${TIVOR_PROGRAM_DIR}/${_target} ${_tivor_pkg_out}/bin/${_target} SYMBOLIC)
    install(FILES ${_tivor_pkg_out}/bin/${_target} DESTINATION bin)
  endif()
endforeach()
if(_tivor_programs)
  install(TARGETS ${_tivor_programs} RUNTIME DESTINATION ${TIVOR_PROGRAM_DIR})
endif()
# The view/print modules lie beside the programs, which load them from their own folder.
foreach(_module tivor_report tivor_pdf)
  if(TARGET ${_module})
    install(TARGETS ${_module} LIBRARY DESTINATION ${TIVOR_PROGRAM_DIR})
  endif()
endforeach()
if(EXISTS ${CMAKE_SOURCE_DIR}/resources/keydata.dat)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/keydata.dat
    DESTINATION ${TIVOR_PROGRAM_DIR} RENAME ${TIVOR_EXE_NAME}.dat)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/resources/help.htm)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/help.htm
    DESTINATION ${TIVOR_PROGRAM_DIR} RENAME ${TIVOR_EXE_NAME}.htm)
endif()

# --- desktop entry, MIME package, metainfo ------------------------------------------------
configure_file(${_tivor_pkg_src}/app.desktop.in ${_tivor_pkg_out}/${TIVOR_APP_ID}.desktop @ONLY)
configure_file(${_tivor_pkg_src}/app.metainfo.xml.in ${_tivor_pkg_out}/${TIVOR_APP_ID}.metainfo.xml @ONLY)
install(FILES ${_tivor_pkg_out}/${TIVOR_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${_tivor_pkg_out}/${TIVOR_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${_tivor_pkg_src}/mime-package.xml
  DESTINATION share/mime/packages RENAME ${TIVOR_APP_ID}.xml)

# --- icons: the program's and the file type's ---------------------------------------------
foreach(_size 16 22 24 32 48 64 128 256)
  set(_png ${_tivor_pkg_src}/icons/${_size}x${_size}.png)
  install(FILES ${_png} DESTINATION share/icons/hicolor/${_size}x${_size}/apps RENAME ${TIVOR_APP_ID}.png)
  install(FILES ${_png} DESTINATION share/icons/hicolor/${_size}x${_size}/mimetypes RENAME ${TIVOR_MIME_ICON}.png)
endforeach()
install(FILES ${_tivor_pkg_src}/icons/scalable.svg
  DESTINATION share/icons/hicolor/scalable/apps RENAME ${TIVOR_APP_ID}.svg)
install(FILES ${_tivor_pkg_src}/icons/scalable.svg
  DESTINATION share/icons/hicolor/scalable/mimetypes RENAME ${TIVOR_MIME_ICON}.svg)

# --- man pages (German), compressed as Debian keeps them ----------------------------------
find_program(TIVOR_GZIP gzip REQUIRED)
foreach(_page ${TIVOR_EXE_NAME} qdtool)
  configure_file(${_tivor_pkg_src}/man/${_page}.de.1 ${_tivor_pkg_out}/man/${_page}.1 @ONLY)
  execute_process(COMMAND ${TIVOR_GZIP} -9 -n -c ${_tivor_pkg_out}/man/${_page}.1
    OUTPUT_FILE ${_tivor_pkg_out}/man/${_page}.1.gz RESULT_VARIABLE _gzip_result)
  if(NOT _gzip_result EQUAL 0)
    message(FATAL_ERROR "gzip failed for the man page ${_page}.1")
  endif()
  install(FILES ${_tivor_pkg_out}/man/${_page}.1.gz DESTINATION share/man/de/man1)
endforeach()

# --- the Debian package -------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TIVOR_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "TIVOR qualitativ")
set(CPACK_PACKAGE_CONTACT ${TIVOR_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TIVOR_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Ergebnisse von Wasser- und Abwasseranalysen erfassen und prüfen
TIVOR qualitativ erfasst, prüft, tauscht und druckt die Ergebnisse von Wasser-
und Abwasseranalysen der Eigenüberwachung (Datensätze .qd, Vorlagen .qdv), mit
dem ASCII-Austauschformat und zwei Reports. qdtool prüft, wandelt und druckt
viele Datensätze ohne Bildschirm.")
# Libraries come from the binaries (dpkg-shlibdeps); the platform plugins for a screen (xcb,
# wayland) are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, shared-mime-info, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${_tivor_pkg_src}/debian/postinst ${_tivor_pkg_src}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

# --- what the installation test needs -----------------------------------------------------
if(TARGET gui_tst_installation)
  target_compile_definitions(gui_tst_installation PRIVATE
    TIVOR_BUILD_DIR="${CMAKE_BINARY_DIR}"
    TIVOR_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}"
    TIVOR_PACKAGE_NAME="${TIVOR_PACKAGE_NAME}"
    TIVOR_APP_ID="${TIVOR_APP_ID}"
    TIVOR_PROGRAM_DIR="${TIVOR_PROGRAM_DIR}")
  foreach(_target ${_tivor_programs})
    add_dependencies(gui_tst_installation ${_target})
  endforeach()
endif()
