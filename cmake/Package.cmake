# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts under the prefix, and the Debian package that
# CPack makes of it (`tools/dev package`). Nothing of the tests or benchmarks
# is installed.
include(GNUInstallDirs)

set(CALVORA_APP_ID io.github.calvora.Calvora)
set(CALVORA_EXECUTABLE calvora)
set(CALVORA_MAINTAINER "Calvora developers <calvora@users.noreply.github.com>")
set(CALVORA_SUMMARY "editor for the raw bytes of files")
# The X11 window class, which the menu entry's StartupWMClass names.
set(CALVORA_WM_CLASS calvora)
# The file-type entry takes its icon by this id; Wayland matches windows to the entry by it.
target_compile_definitions(calvora_gui PUBLIC CALVORA_APP_ID="${CALVORA_APP_ID}" CALVORA_WM_CLASS="${CALVORA_WM_CLASS}")

set(desktop_out ${CMAKE_BINARY_DIR}/desktop)
configure_file(res/desktop/calvora.desktop.in ${desktop_out}/${CALVORA_APP_ID}.desktop @ONLY)
configure_file(res/desktop/calvora.metainfo.xml.in ${desktop_out}/${CALVORA_APP_ID}.metainfo.xml @ONLY)
configure_file(res/desktop/calvora.1.in ${desktop_out}/calvora.1 @ONLY)
configure_file(cmake/debian/changelog.in ${desktop_out}/changelog @ONLY)

install(TARGETS calvora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${desktop_out}/${CALVORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_out}/${CALVORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop_out}/calvora.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The desktop's icons: the drawing as it is, the pictures drawn pixel by
# pixel for the small sizes, where a rendering blurs the digits, and PNGs
# rendered from the drawing for the larger sizes of the icon theme (Debian:
# librsvg2-bin).
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_svg ${CMAKE_SOURCE_DIR}/res/icons/calvora.svg)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${CALVORA_APP_ID}.svg)
foreach(size 16 22 24)
    install(FILES res/icons/calvora-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${CALVORA_APP_ID}.png)
endforeach()
set(icon_pngs)
foreach(size 32 48 64 128 256)
    set(png ${CMAKE_BINARY_DIR}/icons/calvora-${size}.png)
    # From 48 pixels up, a margin of a sixteenth of the size on every side;
    # 32 pixels is the drawing's own grid, which a margin would blur.
    set(margin 0)
    if(size GREATER 32)
        math(EXPR margin "${size} / 16")
    endif()
    math(EXPR inner "${size} - 2 * ${margin}")
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
        COMMAND ${RSVG_CONVERT} --width=${inner} --height=${inner} --page-width=${size} --page-height=${size}
            --left=${margin} --top=${margin} --output=${png} ${icon_svg}
        DEPENDS ${icon_svg} VERBATIM)
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME ${CALVORA_APP_ID}.png)
endforeach()
add_custom_target(desktop_icons ALL DEPENDS ${icon_pngs})
install(FILES cmake/debian/copyright ${desktop_out}/changelog DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/calvora)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME calvora)
set(CPACK_PACKAGE_CONTACT "${CALVORA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CALVORA_SUMMARY}")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CALVORA_MAINTAINER}")
# The long text; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Calvora opens any file whole into memory and shows it in document windows
as hex dump lines: the offset, the bytes in hexadecimal and the same bytes
as characters, as wide as the window and its font. Bytes are overwritten as
hex digits or characters, runs of bytes are inserted, deleted, cut, copied
and pasted with undo and redo per window, and patterns given as text or hex
are found and replaced. Several windows and split panes show one document;
the dump prints with the file's path and page numbers.")
# dpkg-shlibdeps names the libraries the program links: Qt, libxxhash0, libxcb1
# for the display check, and libssl3 and libdeflate0 for the values panel's digests.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window-system plugins at run time, where dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Debian wants its manual pages and changelog compressed; `cmake --install` leaves them plain.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebianStage.cmake)
include(CPack)
