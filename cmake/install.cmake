# Installing: the programs, the desktop entry with its icons and AppStream metainfo, and the
# man pages; then a Debian package of the same tree through CPack.
include(GNUInstallDirs)

set(VELKOR_APP_ID org.velkor.velkor)
set(VELKOR_SCREENSHOT_URL "https://velkor.org/screenshots/main.png"
    CACHE STRING "Where the screenshot shown by software centres is published")
set(VELKOR_ICON_SIZES 16 24 32 48 64 128 256 512)

# Icons for the desktop's icon theme, scaled from the logo by our own tool.
add_executable(velkor-make-icons ${PROJECT_SOURCE_DIR}/tools/make_icons.cpp)
target_link_libraries(velkor-make-icons PRIVATE velkor_store)
set(VELKOR_ICON_DIR ${VELKOR_GENERATED_DIR}/icons)
set(VELKOR_ICON_FILES)
foreach(size IN LISTS VELKOR_ICON_SIZES)
    list(APPEND VELKOR_ICON_FILES ${VELKOR_ICON_DIR}/${size}x${size}/velkor.png)
endforeach()
add_custom_command(
    OUTPUT ${VELKOR_ICON_FILES}
    COMMAND velkor-make-icons ${VELKOR_LOGO_PNG} ${VELKOR_ICON_DIR} ${VELKOR_ICON_SIZES}
    DEPENDS velkor-make-icons ${VELKOR_LOGO_PNG}
    COMMENT "Scaling the logo to the icon sizes"
    VERBATIM)

# Man pages from their plain-text sources, compressed as man expects them installed; gzip -n
# leaves the name and time out, so the same source gives the same bytes.
find_program(SCDOC scdoc REQUIRED)
find_program(GZIP gzip REQUIRED)
set(VELKOR_MAN_PAGES)
foreach(page velkor.1 velkor-cli.1)
    set(source ${PROJECT_SOURCE_DIR}/man/${page}.scd)
    set(plain ${VELKOR_GENERATED_DIR}/man/${page})
    set(output ${plain}.gz)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${VELKOR_GENERATED_DIR}/man
        COMMAND sh -c "\"$0\" < \"$1\" > \"$2\"" ${SCDOC} ${source} ${plain}
        COMMAND ${GZIP} -9nf ${plain}
        DEPENDS ${source}
        COMMENT "Writing the man page ${page}"
        VERBATIM)
    list(APPEND VELKOR_MAN_PAGES ${output})
endforeach()

# The Debian changelog, compressed like the man pages. Its latest entry names the version
# being built, or the package would claim another.
file(STRINGS ${PROJECT_SOURCE_DIR}/data/changelog VELKOR_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT VELKOR_CHANGELOG_TOP MATCHES "^velkor \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "data/changelog starts with '${VELKOR_CHANGELOG_TOP}': give version "
                        "${PROJECT_VERSION} an entry")
endif()
set(VELKOR_CHANGELOG ${VELKOR_GENERATED_DIR}/changelog.gz)
add_custom_command(
    OUTPUT ${VELKOR_CHANGELOG}
    COMMAND sh -c "\"$0\" -9n < \"$1\" > \"$2\"" ${GZIP} ${PROJECT_SOURCE_DIR}/data/changelog
            ${VELKOR_CHANGELOG}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)

add_custom_target(velkor-desktop-files ALL DEPENDS ${VELKOR_ICON_FILES} ${VELKOR_MAN_PAGES}
                                                   ${VELKOR_CHANGELOG})

string(TIMESTAMP VELKOR_RELEASE_DATE "%Y-%m-%d" UTC)
set(VELKOR_LICENSE GPL-3.0-or-later)
configure_file(${PROJECT_SOURCE_DIR}/data/velkor.metainfo.xml.in
               ${VELKOR_GENERATED_DIR}/${VELKOR_APP_ID}.metainfo.xml @ONLY)

install(TARGETS velkor velkor-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/velkor.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VELKOR_GENERATED_DIR}/${VELKOR_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS VELKOR_ICON_SIZES)
    install(FILES ${VELKOR_ICON_DIR}/${size}x${size}/velkor.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${VELKOR_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The licence as a machine-readable copyright file, which points to the GPL's full text.
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${VELKOR_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: dependencies come from the binaries' shared libraries, plus the fonts
# the window draws with; the file dialogs and the no-display screenshot are recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "VELKOR developers <developers@velkor.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "receive and decode Morse telegraphy (CW)")
# Lines of at most 80 characters, as package tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "VELKOR decodes amateur-radio Morse telegraphy from the receiver's audio,
with a spectrum and waterfall, a skimmer for nearby signals, the callsigns
heard and a QSO logbook with ADIF export. velkor-cli decodes recordings
without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "zenity")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xvfb, xauth")
include(CPack)
