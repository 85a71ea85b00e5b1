# Runs at install time: writes the menu entry with Exec and TryExec naming the installed
# program by its full path, so that it starts from any prefix, whatever the desktop's
# PATH. Inputs: LYRAN95_ENTRY (the entry's source), LYRAN95_STAGE (a build directory),
# LYRAN95_BINDIR and LYRAN95_DATADIR (as GNUInstallDirs gave them).
foreach(dir BINDIR DATADIR)
  if(IS_ABSOLUTE "${LYRAN95_${dir}}")
    set(${dir} "${LYRAN95_${dir}}")
  else()
    get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
    set(${dir} "${prefix}/${LYRAN95_${dir}}")
  endif()
  cmake_path(SET ${dir} NORMALIZE "${${dir}}")
  string(REGEX REPLACE "(.)/$" "\\1" ${dir} "${${dir}}")
endforeach()
set(program "${BINDIR}/lyran95")

# A string value of the entry escapes its backslashes; Exec quotes an argument that holds
# more than the plain characters, with ", `, $ and \ escaped inside the quotes.
string(REPLACE "\\" "\\\\" try_exec "${program}")
if(program MATCHES "^[A-Za-z0-9_./+,:@=-]+$")
  set(exec "${program}")
else()
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${program}")
  string(REPLACE "%" "%%" exec "${exec}")
  string(REPLACE "\\" "\\\\" exec "\"${exec}\"")
endif()

file(READ "${LYRAN95_ENTRY}" entry)
string(REGEX REPLACE "\nExec=lyran95 " "\nExec=${exec} " entry "${entry}")
string(REGEX REPLACE "\nTryExec=lyran95\n" "\nTryExec=${try_exec}\n" entry "${entry}")
string(FIND "${entry}" "\nExec=${exec} " exec_at)
string(FIND "${entry}" "\nTryExec=${try_exec}\n" try_exec_at)
if(exec_at EQUAL -1 OR try_exec_at EQUAL -1)
  message(FATAL_ERROR "${LYRAN95_ENTRY}: no Exec=lyran95 or TryExec=lyran95 line to name the installed program")
endif()
# A directory of this install's own: installs into other prefixes may run at the same time.
string(RANDOM LENGTH 16 stage)
set(stage "${LYRAN95_STAGE}/${stage}")
file(WRITE "${stage}/lyran95.desktop" "${entry}")
file(INSTALL DESTINATION "${DATADIR}/applications" TYPE FILE FILES "${stage}/lyran95.desktop")
file(REMOVE_RECURSE "${stage}")
