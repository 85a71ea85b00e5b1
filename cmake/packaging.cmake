# How LYRAN95 is installed as a Linux program: the menu entry that names the installed
# program by its full path, the manual page, the software centre's entry, the desktop
# caches refreshed after an install into a prefix, the Debian package, and the tests of
# an installed copy.

# The day this version was released: the manual page, the software centre's entry and
# the package's change log carry it.
set(LYRAN95_RELEASE_DATE "2026-12-20")
# The program's licence (an SPDX name), its home page, where its screenshots are
# published (from data/screenshots/ of the repository) and its software centre id.
set(LYRAN95_LICENSE "GPL-3.0-or-later")
set(LYRAN95_HOMEPAGE "https://github.com/lyran95/lyran95")
set(LYRAN95_SCREENSHOTS "https://raw.githubusercontent.com/lyran95/lyran95/main/data/screenshots")
set(LYRAN95_APP_ID "io.github.lyran95.lyran95")
# Who answers for the Debian package.
set(LYRAN95_MAINTAINER "The LYRAN95 developers <lyran95@users.noreply.github.com>")
execute_process(COMMAND date -u -R -d "${LYRAN95_RELEASE_DATE} 12:00" OUTPUT_VARIABLE LYRAN95_RELEASE_DATE_RFC
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# The menu entry is written at install time, when the prefix is known.
install(CODE "
  set(LYRAN95_ENTRY \"${CMAKE_SOURCE_DIR}/data/lyran95.desktop\")
  set(LYRAN95_STAGE \"${CMAKE_BINARY_DIR}/install-stage\")
  set(LYRAN95_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(LYRAN95_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/install_desktop_entry.cmake\")
")

# The manual page, compressed as Debian keeps its manual pages.
configure_file(${CMAKE_SOURCE_DIR}/data/lyran95.1.in ${CMAKE_BINARY_DIR}/lyran95.1 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/lyran95.1.gz
                   COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/lyran95.1 > ${CMAKE_BINARY_DIR}/lyran95.1.gz
                   DEPENDS ${CMAKE_BINARY_DIR}/lyran95.1
                   COMMENT "Compressing the manual page")
add_custom_target(lyran95_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/lyran95.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/lyran95.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The software centre's entry.
configure_file(${CMAKE_SOURCE_DIR}/data/lyran95.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/${LYRAN95_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${LYRAN95_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The package's copyright file and change log, where Debian keeps them (the change log
# compressed).
configure_file(${CMAKE_SOURCE_DIR}/data/debian/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/debian/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
                   COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/doc/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
                   DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog
                   COMMENT "Compressing the change log")
add_custom_target(lyran95_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Last of all the install rules: the caches see everything installed.
install(CODE "
  set(LYRAN95_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/refresh_desktop_caches.cmake\")
")

# An install into a prefix whose path holds a space: the entry starts the installed
# program, and the MIME cache names the entry.
add_test(NAME package/install_into_any_prefix
         COMMAND sh ${CMAKE_SOURCE_DIR}/tests/package/install_into_any_prefix.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR})
# The manual page reads without a warning, and it and --help name every argument and
# every environment variable the README lists.
add_test(NAME package/manual_page
         COMMAND sh ${CMAKE_SOURCE_DIR}/tests/package/manual_page.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}/README.md)
# The software centre's entry passes appstreamcli, alone and installed.
add_test(NAME package/software_centre_entry
         COMMAND sh ${CMAKE_SOURCE_DIR}/tests/package/software_centre_entry.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR}
                 ${CMAKE_BINARY_DIR}/${LYRAN95_APP_ID}.metainfo.xml ${CMAKE_SOURCE_DIR}/data/screenshots)
# The Debian package: lintian, and an install and removal with dpkg (root only). The
# package is made of a release build, not of a sanitizer build.
if(NOT LYRAN95_SANITIZE)
  add_test(NAME package/debian_package_lint
           COMMAND sh ${CMAKE_SOURCE_DIR}/tests/package/debian_package.sh lint ${CMAKE_BINARY_DIR})
  add_test(NAME package/debian_package_install
           COMMAND sh ${CMAKE_SOURCE_DIR}/tests/package/debian_package.sh install ${CMAKE_BINARY_DIR})
  set_tests_properties(package/debian_package_install PROPERTIES RESOURCE_LOCK dpkg)
  set_tests_properties(package/debian_package_lint package/debian_package_install PROPERTIES
                       SKIP_RETURN_CODE 77 LABELS package TIMEOUT 300)
endif()
set_tests_properties(package/install_into_any_prefix package/manual_page package/software_centre_entry PROPERTIES
                     SKIP_RETURN_CODE 77 LABELS package TIMEOUT 300)

# The Debian package: `cmake --build build --target package` writes
# lyran95_<version>_<arch>.deb into the build tree. It installs under /usr; the library
# dependencies come from what the program links (dpkg-shlibdeps: Qt, and libebur128-1
# for the list pages' volume measurement), the rest from what it
# loads and reads: FluidSynth (loaded when the first synth is made), a GM SoundFont and
# the Japanese fonts. dpkg's triggers of the desktop's packages refresh the menu, MIME,
# icon and manual caches.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lyran95)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The LYRAN95 developers")
set(CPACK_PACKAGE_CONTACT "${LYRAN95_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The install sees the prefix /usr and a DESTDIR: the menu entry names /usr/bin/lyran95,
# and the caches are left to dpkg's triggers.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LYRAN95_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LYRAN95_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libfluidsynth3, fluid-soundfont-gm | timgm6mb-soundfont, fonts-ipafont-gothic, fonts-ipafont-mincho")
# The MIDI port backends load libasound and libjack when a port is first used; the
# program plays through its synth without them.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libasound2, libjack-jackd2-0 | libjack0")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MIDI player that plays MIDI files one after another as background music")
set(CPACK_PACKAGE_DESCRIPTION "A small borderless bar that plays Standard MIDI Files one after another
as background music, through an embedded FluidSynth synthesizer with a
General MIDI SoundFont, so that it sounds without a MIDI device.
It keeps two play lists whose songs carry a preference rank, a volume
offset and new-song marks, and plays them in title order, new songs first
or weighted random, once through or endlessly. Its texts are Japanese and
its files Shift-JIS.")
include(CPack)
