# How LYRAN95 is installed as a Linux program: the menu entry that names the installed
# program by its full path, the desktop caches refreshed after an install into a prefix,
# and the tests of an installed copy.

# The menu entry is written at install time, when the prefix is known.
install(CODE "
  set(LYRAN95_ENTRY \"${CMAKE_SOURCE_DIR}/data/lyran95.desktop\")
  set(LYRAN95_STAGE \"${CMAKE_BINARY_DIR}/install-stage\")
  set(LYRAN95_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(LYRAN95_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/install_desktop_entry.cmake\")
")

# Last of all the install rules: the caches see everything installed.
install(CODE "
  set(LYRAN95_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/refresh_desktop_caches.cmake\")
")

# An install into a prefix whose path holds a space: the entry starts the installed
# program, and the MIME cache names the entry.
add_test(NAME package/install_into_any_prefix
         COMMAND sh ${CMAKE_SOURCE_DIR}/tests/package/install_into_any_prefix.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR})
set_tests_properties(package/install_into_any_prefix PROPERTIES SKIP_RETURN_CODE 77 LABELS package TIMEOUT 300)
