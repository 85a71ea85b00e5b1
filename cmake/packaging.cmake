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
set_tests_properties(package/install_into_any_prefix package/manual_page package/software_centre_entry PROPERTIES
                     SKIP_RETURN_CODE 77 LABELS package TIMEOUT 300)
