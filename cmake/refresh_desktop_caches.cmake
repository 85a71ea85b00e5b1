# Runs at install time, after everything else is installed: refreshes the prefix's cache
# of which programs open which MIME types (what the file manager's "Open with" reads) and
# its icon cache, when the desktop's tools are there, and says nothing when they are not.
# A staged install (DESTDIR, as a package build does) leaves the caches to the package
# manager's triggers. Input: LYRAN95_DATADIR.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
if(IS_ABSOLUTE "${LYRAN95_DATADIR}")
  set(datadir "${LYRAN95_DATADIR}")
else()
  get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
  set(datadir "${prefix}/${LYRAN95_DATADIR}")
endif()

find_program(update_desktop_database update-desktop-database)
if(update_desktop_database)
  execute_process(COMMAND "${update_desktop_database}" -q "${datadir}/applications"
                  OUTPUT_QUIET ERROR_QUIET)
endif()
find_program(gtk_update_icon_cache NAMES gtk-update-icon-cache gtk4-update-icon-cache)
find_program(xdg_icon_resource xdg-icon-resource)
if(gtk_update_icon_cache)
  execute_process(COMMAND "${gtk_update_icon_cache}" -q -t -f "${datadir}/icons/hicolor"
                  OUTPUT_QUIET ERROR_QUIET)
elseif(xdg_icon_resource)
  execute_process(COMMAND "${xdg_icon_resource}" forceupdate --theme hicolor OUTPUT_QUIET ERROR_QUIET)
endif()
