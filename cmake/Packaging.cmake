# Installation and the Debian package.
#
# `cmake --install` lays out the program as a desktop system expects it (paths below the
# prefix, /usr in the package):
#
#   lib/tivor-qualitativ/         the program, qdtool, the key-data file and the help page: the
#                                 program reads the files named like itself from its own folder
#   etc/tivor-qualitativ/         the administrator's key-data file, which the program and qdtool
#                                 prefer to the one in their folder (/etc/tivor-qualitativ for
#                                 the prefix /usr; a conffile in the package, so an update never
#                                 replaces an administrator's key data without asking)
#   bin/                          relative links to the program and to qdtool
#   share/applications/           the desktop entry with the action "Ansicht/Drucken"
#   share/mime/packages/          the shared-mime-info package for .qd and .qdv
#   share/icons/hicolor/          the icon, scalable and 16 to 256 pixels, for the program and
#                                 for the file type
#   share/metainfo/               the AppStream metainfo
#   share/man/man1/, share/man/de/man1/
#                                 the (German) man pages of the program and of qdtool, as the
#                                 default pages and as the German ones
#   share/doc/tivor-qualitativ/   copyright and changelog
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
set(TIVOR_PACKAGE_MAINTAINER "TIVOR qualitativ <tivor-qualitativ@tivor.de>" CACHE STRING
    "Maintainer named in the Debian package")
# A build tree configured before keeps the earlier default, an address on this machine that
# no distribution accepts.
if(TIVOR_PACKAGE_MAINTAINER STREQUAL "TIVOR qualitativ <tivor@localhost>")
  set_property(CACHE TIVOR_PACKAGE_MAINTAINER PROPERTY VALUE "TIVOR qualitativ <tivor-qualitativ@tivor.de>")
endif()
# The day of this version's release: metainfo and changelog.
set(TIVOR_RELEASE_DATE 2026-12-15)
set(TIVOR_RELEASE_DATE_RFC2822 "Tue, 15 Dec 2026 12:00:00 +0000")

set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(_tivor_pkg_src ${CMAKE_SOURCE_DIR}/packaging)
set(_tivor_pkg_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_tivor_pkg_out}/bin ${_tivor_pkg_out}/man)

if(TARGET ${TIVOR_EXE_NAME})
  target_compile_definitions(${TIVOR_EXE_NAME} PRIVATE TIVOR_APP_ID="${TIVOR_APP_ID}")
endif()
# The installed layout the programs find their files in (document/ReferenceData.cpp,
# app/FileTypes.cpp).
set_property(SOURCE ${CMAKE_SOURCE_DIR}/document/ReferenceData.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS TIVOR_PACKAGE_NAME="${TIVOR_PACKAGE_NAME}")
set_property(SOURCE ${CMAKE_SOURCE_DIR}/app/FileTypes.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS TIVOR_APP_ID="${TIVOR_APP_ID}")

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
  # A stripped installation (the package) also drops the compiler's notes, as Debian's
  # own packages do.
  foreach(_target ${_tivor_programs})
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TIVOR_PROGRAM_DIR}/${_target}\"
          RESULT_VARIABLE _strip_result)
        if(NOT _strip_result EQUAL 0)
          message(FATAL_ERROR \"strip failed for ${_target}\")
        endif()
      endif()")
  endforeach()
endif()
# The view/print modules lie in the folder "modules" beside the programs, which load them from
# there. Not directly in the program folder: the package would then call ldconfig for them.
foreach(_module tivor_report tivor_pdf)
  if(TARGET ${_module})
    install(TARGETS ${_module} LIBRARY DESTINATION ${TIVOR_PROGRAM_DIR}/modules)
  endif()
endforeach()
if(EXISTS ${CMAKE_SOURCE_DIR}/resources/keydata.dat)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/keydata.dat
    DESTINATION ${TIVOR_PROGRAM_DIR} RENAME ${TIVOR_EXE_NAME}.dat)
  # The administrator's copy: below the prefix's configuration folder, which for /usr is /etc
  # (the same rule as the programs' lookup).
  install(CODE "
    if(CMAKE_INSTALL_PREFIX MATCHES \"/usr/*$\")
      string(REGEX REPLACE \"/usr/*$\" \"\" _tivor_etc \"\${CMAKE_INSTALL_PREFIX}\")
      set(_tivor_etc \"\${_tivor_etc}/etc\")
    else()
      set(_tivor_etc \"\${CMAKE_INSTALL_PREFIX}/etc\")
    endif()
    file(INSTALL DESTINATION \"\${_tivor_etc}/${TIVOR_PACKAGE_NAME}\" TYPE FILE
      RENAME ${TIVOR_EXE_NAME}.dat FILES \"${CMAKE_SOURCE_DIR}/resources/keydata.dat\")")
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
# The pages are German; they are also the default pages, so `man qdtool` finds them in every
# locale.
find_program(TIVOR_GZIP gzip REQUIRED)
function(tivor_gzip source target)
  execute_process(COMMAND ${TIVOR_GZIP} -9 -n -c ${source} OUTPUT_FILE ${target} RESULT_VARIABLE _gzip_result)
  if(NOT _gzip_result EQUAL 0)
    message(FATAL_ERROR "gzip failed for ${source}")
  endif()
endfunction()
foreach(_page ${TIVOR_EXE_NAME} qdtool)
  configure_file(${_tivor_pkg_src}/man/${_page}.de.1 ${_tivor_pkg_out}/man/${_page}.1 @ONLY)
  tivor_gzip(${_tivor_pkg_out}/man/${_page}.1 ${_tivor_pkg_out}/man/${_page}.1.gz)
  install(FILES ${_tivor_pkg_out}/man/${_page}.1.gz DESTINATION share/man/man1)
  install(FILES ${_tivor_pkg_out}/man/${_page}.1.gz DESTINATION share/man/de/man1)
endforeach()

# --- copyright, changelog and the notes for lintian ---------------------------------------
configure_file(${_tivor_pkg_src}/copyright ${_tivor_pkg_out}/copyright @ONLY)
configure_file(${_tivor_pkg_src}/changelog ${_tivor_pkg_out}/changelog @ONLY)
tivor_gzip(${_tivor_pkg_out}/changelog ${_tivor_pkg_out}/changelog.gz)
install(FILES ${_tivor_pkg_out}/copyright ${_tivor_pkg_out}/changelog.gz
  DESTINATION share/doc/${TIVOR_PACKAGE_NAME})
configure_file(${_tivor_pkg_src}/debian/lintian-overrides ${_tivor_pkg_out}/lintian-overrides @ONLY)
install(FILES ${_tivor_pkg_out}/lintian-overrides
  DESTINATION share/lintian/overrides RENAME ${TIVOR_PACKAGE_NAME})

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
# The reports and the dialogs are laid out for Liberation Sans (metric-compatible with Arial);
# with another sans-serif face values and names break mid-word.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, shared-mime-info, qt6-translations-l10n")
# The desktop and MIME databases are brought up to date by the triggers of desktop-file-utils
# and shared-mime-info; the package needs no maintainer scripts. The administrator's key data
# are a conffile.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${_tivor_pkg_src}/debian/conffiles)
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
