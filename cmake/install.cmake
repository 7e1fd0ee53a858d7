# Installation. The intro reads res/ relative to its working directory, so the
# real program goes to libexec and the `tavolin2` command on PATH is a launcher
# that changes to the data folder first; the desktop entry does the same with
# Path=. Also installed: res/, the hicolor icons and the manual page.
include(GNUInstallDirs)

set(TAVOLIN_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/tavolin2)
set(TAVOLIN_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tavolin2)

# The launcher finds both through paths relative to itself, which hold for any
# prefix the tree is installed or unpacked under.
set(full_program_dir ${CMAKE_INSTALL_FULL_LIBEXECDIR}/tavolin2)
file(RELATIVE_PATH TAVOLIN_BIN_TO_DATA ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/tavolin2)
file(RELATIVE_PATH TAVOLIN_BIN_TO_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR} ${full_program_dir}/tavolin2)
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/tavolin2-launcher.in ${CMAKE_BINARY_DIR}/packaging/tavolin2-launcher @ONLY)

set(TAVOLIN_MAN_PAGE ${CMAKE_BINARY_DIR}/packaging/tavolin2.6.gz)
add_custom_command(
  OUTPUT ${TAVOLIN_MAN_PAGE}
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/linux/tavolin2.6 > ${TAVOLIN_MAN_PAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/linux/tavolin2.6
  COMMENT "Compressing the manual page")
add_custom_target(man ALL DEPENDS ${TAVOLIN_MAN_PAGE})

install(TARGETS tavolin2 RUNTIME DESTINATION ${TAVOLIN_INSTALL_PROGRAM_DIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/tavolin2-launcher
        DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME tavolin2)
install(DIRECTORY ${CMAKE_BINARY_DIR}/res DESTINATION ${TAVOLIN_INSTALL_DATA_DIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${TAVOLIN_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The entry's Path= names the data folder under the prefix of the install
# itself (CPack installs under /usr whatever the configured prefix), so it is
# written at install time, straight into its destination: installs with
# different prefixes may run at the same time.
if(IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
  set(datadir_at_install "${CMAKE_INSTALL_DATADIR}")
else()
  set(datadir_at_install "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}")
endif()
install(CODE "
  set(TAVOLIN_DATA_DIR \"${datadir_at_install}/tavolin2\")
  set(entry \"\$ENV{DESTDIR}${datadir_at_install}/applications/tavolin2.desktop\")
  message(STATUS \"Installing: \${entry}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/linux/tavolin2.desktop.in\" \"\${entry}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${entry}\")
")
