# SPDX-License-Identifier: MIT
# Run by `cmake --install` (and so by the package build) after
# cmake/install.cmake has set the tavolin_* variables: installs the `tavolin2`
# command into games/ under /usr, where Debian puts games, or into the bin
# folder under any other prefix, and writes the desktop entries for it straight
# into their destination (installs with different prefixes may run at the same
# time).
set(command_dir ${tavolin_bindir})
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(command_dir games)
endif()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${command_dir}" TYPE PROGRAM
     FILES "${tavolin_launchers}/${command_dir}/tavolin2")

# The entry names the command by its full path, as a ~/.local/bin is often not
# on the desktop session's PATH; TryExec hides the entry once the tree moves.
# Exec= quotes a path holding any character the Desktop Entry format reserves,
# escaping what is special inside quotes, and doubles a % (a field code's
# start); then both keys, as every string value, escape backslashes and
# control characters.
set(TAVOLIN_TRY_EXEC "${CMAKE_INSTALL_PREFIX}/${command_dir}/tavolin2")
set(TAVOLIN_EXEC "${TAVOLIN_TRY_EXEC}")
if(TAVOLIN_EXEC MATCHES "[ \t\n\"'<>~|&;*?#()`$\\]")
  string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" TAVOLIN_EXEC "${TAVOLIN_EXEC}")
  set(TAVOLIN_EXEC "\"${TAVOLIN_EXEC}\"")
endif()
string(REPLACE "%" "%%" TAVOLIN_EXEC "${TAVOLIN_EXEC}")
foreach(key TAVOLIN_EXEC TAVOLIN_TRY_EXEC)
  string(REPLACE "\\" "\\\\" ${key} "${${key}}")
  string(REPLACE "\n" "\\n" ${key} "${${key}}")
  string(REPLACE "\t" "\\t" ${key} "${${key}}")
  string(REPLACE "\r" "\\r" ${key} "${${key}}")
endforeach()
# A folder made here gets 0755, not what the umask says (Debian 13's 002
# would give the package a group-writable folder).
set(entry_dir "$ENV{DESTDIR}${tavolin_applications_dir}")
if(NOT EXISTS "${entry_dir}")
  file(MAKE_DIRECTORY "${entry_dir}")
  file(CHMOD "${entry_dir}" DIRECTORY_PERMISSIONS ${tavolin_mode_0755})
endif()
# The plain entry and the fullscreen one, each named as its template less .in.
foreach(template IN LISTS tavolin_entry_templates)
  get_filename_component(name "${template}" NAME)
  string(REGEX REPLACE "\\.in$" "" name "${name}")
  set(entry "${entry_dir}/${name}")
  message(STATUS "Installing: ${entry}")
  configure_file("${template}" "${entry}" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
endforeach()
