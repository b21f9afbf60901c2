# Installation and packaging. On Linux and other freedesktop systems the program
# installs into the GNUInstallDirs places with a desktop entry, AppStream metainfo,
# hicolor icons and a manual page, and `cpack -G DEB` turns that into a Debian
# package. On macOS it becomes Lirvanto.app, on Windows a windowed lirvanto.exe.
include(GNUInstallDirs)

# One reverse-DNS id names the desktop entry, the metainfo, the icon and the bundle.
set(LIRVANTO_APP_ID io.github.lirvanto.Lirvanto)
set(LIRVANTO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(LIRVANTO_ICON_SIZES 16 24 32 48 64 128 256 512)

if(NOT TARGET lirvanto)
    return()
endif()

# The bundle's keys. Written on every system, so the Linux tests check what macOS gets.
if(APPLE)
    set(LIRVANTO_EXECUTABLE Lirvanto)  # Lirvanto.app/Contents/MacOS/Lirvanto
else()
    set(LIRVANTO_EXECUTABLE lirvanto)
endif()
configure_file(${LIRVANTO_PACKAGING_DIR}/macos/Info.plist.in
               ${PROJECT_BINARY_DIR}/packaging/Info.plist @ONLY)

if(APPLE)
    set(_icns ${LIRVANTO_PACKAGING_DIR}/macos/lirvanto.icns)
    target_sources(lirvanto PRIVATE ${_icns})
    set_source_files_properties(${_icns} TARGET_DIRECTORY lirvanto
                                PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
    set_target_properties(lirvanto PROPERTIES
        OUTPUT_NAME ${LIRVANTO_EXECUTABLE}
        MACOSX_BUNDLE_INFO_PLIST ${PROJECT_BINARY_DIR}/packaging/Info.plist
        MACOSX_BUNDLE_GUI_IDENTIFIER ${LIRVANTO_APP_ID}
        MACOSX_BUNDLE_BUNDLE_NAME Lirvanto
        MACOSX_BUNDLE_BUNDLE_VERSION ${PROJECT_VERSION}
        MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION}
        XCODE_ATTRIBUTE_PRODUCT_BUNDLE_IDENTIFIER ${LIRVANTO_APP_ID})
endif()

if(WIN32)
    # The icon Explorer and the taskbar show, and the file's version details.
    set(LIRVANTO_ICO ${LIRVANTO_PACKAGING_DIR}/windows/lirvanto.ico)
    configure_file(${LIRVANTO_PACKAGING_DIR}/windows/lirvanto.rc.in
                   ${PROJECT_BINARY_DIR}/packaging/lirvanto.rc @ONLY)
    target_sources(lirvanto PRIVATE ${PROJECT_BINARY_DIR}/packaging/lirvanto.rc)
    # The DLLs the program loads, found at install time (see below).
    set(_runtime_set RUNTIME_DEPENDENCY_SET lirvanto_runtime)
endif()

install(TARGETS lirvanto ${_runtime_set}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        BUNDLE DESTINATION .)
# The network module, where the program finds it (src/modules/late_module.cpp).
if(TARGET lirvanto-net)
    install(TARGETS lirvanto-net LIBRARY DESTINATION ${LIRVANTO_MODULE_INSTALL_DIR})
endif()
# The Anki export's module, beside it.
if(TARGET lirvanto-anki)
    install(TARGETS lirvanto-anki LIBRARY DESTINATION ${LIRVANTO_MODULE_INSTALL_DIR})
endif()

if(APPLE OR WIN32)
    # Found again here for Qt's deployment helpers, which need its variables.
    find_package(Qt6 REQUIRED COMPONENTS Core)
    # Qt's own deployment copies the Qt libraries and plugins next to the program;
    # on macOS it also brings the bundle's other dylibs (curl, ICU, libxml2) along.
    if(Qt6_VERSION VERSION_GREATER_EQUAL 6.5)
        qt_generate_deploy_app_script(TARGET lirvanto OUTPUT_SCRIPT _qt_deploy
                                      NO_UNSUPPORTED_PLATFORM_ERROR)
    else()
        qt_generate_deploy_app_script(TARGET lirvanto FILENAME_VARIABLE _qt_deploy
                                      NO_UNSUPPORTED_PLATFORM_ERROR)
    endif()
    install(SCRIPT ${_qt_deploy})
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
            DESTINATION .)
endif()

if(WIN32)
    # windeployqt copies Qt and its plugins only: curl, ICU, libxml2 and the libraries
    # they load come from the package manager's bin folders.
    set(_dll_dirs)
    if(DEFINED VCPKG_INSTALLED_DIR AND DEFINED VCPKG_TARGET_TRIPLET)
        list(APPEND _dll_dirs ${VCPKG_INSTALLED_DIR}/${VCPKG_TARGET_TRIPLET}/bin)
    endif()
    foreach(_prefix IN LISTS CMAKE_PREFIX_PATH)
        list(APPEND _dll_dirs ${_prefix}/bin)
    endforeach()
    install(RUNTIME_DEPENDENCY_SET lirvanto_runtime
            DESTINATION ${CMAKE_INSTALL_BINDIR}
            DIRECTORIES ${_dll_dirs}
            PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
            POST_EXCLUDE_REGEXES ".*[Ss]ystem32/.*\\.dll$")
    # The compiler's runtime DLLs, so the folder runs on a machine without them.
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
    include(InstallRequiredSystemLibraries)
endif()

if(UNIX AND NOT APPLE)
    install(FILES ${LIRVANTO_PACKAGING_DIR}/linux/${LIRVANTO_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${LIRVANTO_PACKAGING_DIR}/linux/${LIRVANTO_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${LIRVANTO_PACKAGING_DIR}/icons/${LIRVANTO_APP_ID}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(_size IN LISTS LIRVANTO_ICON_SIZES)
        install(FILES ${LIRVANTO_PACKAGING_DIR}/icons/hicolor/${_size}x${_size}/${LIRVANTO_APP_ID}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
    endforeach()

    configure_file(${LIRVANTO_PACKAGING_DIR}/linux/lirvanto.1.in
                   ${PROJECT_BINARY_DIR}/packaging/lirvanto.1 @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/lirvanto.1
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

    # Debian keeps the licence of a package in its doc folder under this name.
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
            RENAME copyright)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# --- CPack ---------------------------------------------------------------------------
set(CPACK_PACKAGE_NAME lirvanto)
set(CPACK_PACKAGE_VENDOR "The Lirvanto developers")
set(CPACK_PACKAGE_CONTACT "The Lirvanto developers <lirvanto@users.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ukrainian stress dictionary for Japanese speakers")
# Debian shows the first line as the summary; the lines after it are the long text.
set(CPACK_PACKAGE_DESCRIPTION
    "Lirvanto looks a Ukrainian word up in an online dictionary and shows where\n\
its stress falls: the stressed letter in red, and the word with a combining\n\
acute accent, ready to copy. It plays the dictionary's recording of the word,\n\
can watch the clipboard for copied words, and logs every lookup to a CSV file\n\
that imports into flashcard programs. Its interface is in Japanese.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Lirvanto)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
if(APPLE)
    set(CPACK_GENERATOR DragNDrop)
elseif(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; the fonts are what the window needs to show
# the Japanese texts and to place U+0301 over its letter, and Qt's translations put its
# context menus and dialog buttons into Japanese.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-noto-cjk, qt6-translations-l10n")
# xdg-open plays the recordings; the emoji font draws the loudspeaker sign; espeak-ng
# and its voices say a word with its stress (without them the speak button stays off).
# Without the Wayland plugin Qt runs through XWayland, so that one is only suggested.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "xdg-utils, fonts-noto-color-emoji, espeak-ng, espeak-ng-data")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")

set(CPACK_SOURCE_GENERATOR TGZ)
# CPack reads these back as regular expressions, so the backslash is doubled twice.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build/" "/build-[^/]*/")
include(CPack)
