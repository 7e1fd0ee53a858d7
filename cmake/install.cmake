# SPDX-License-Identifier: MIT
# Installation. The intro reads res/ relative to its working directory, so the
# real program goes to libexec, beside the launcher program, screen-size and
# the screen shim, and the `tavolin2` command (packaging/linux/tavolin2-launcher.in)
# changes to the data folder and hands over to the launcher program. Installed under /usr, as the
# Debian package is, the command goes to games/, where Debian puts games; under
# any other prefix to bin/. Also installed: res/, the hicolor icons, the manual
# page, the documentation (the README and the pages of docs/), the desktop entries (the second one starting the
# intro fullscreen) and the AppStream metainfo. debian/ packages this tree.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/metainfo.cmake)
# Mode 0755, written out once: what the folders the install and the package
# make take whatever the umask, and the build tree's launcher.
set(TAVOLIN_MODE_0755
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${TAVOLIN_MODE_0755})

set(TAVOLIN_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/tavolin2)
set(TAVOLIN_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tavolin2)
set(packaging ${CMAKE_SOURCE_DIR}/packaging/linux)
set(staged ${CMAKE_BINARY_DIR}/packaging)

add_executable(screen_size ${packaging}/screen_size.cpp)
set_target_properties(screen_size PROPERTIES OUTPUT_NAME screen-size)
target_link_libraries(screen_size PRIVATE PkgConfig::SDL)

# The launcher program, from the options' source it shares with the Windows
# launchers (packaging/launcher/).
set(TAVOLIN_SDL12_COMPAT_DIR /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/sdl12-compat)
string(REPLACE "//" "/" TAVOLIN_SDL12_COMPAT_DIR ${TAVOLIN_SDL12_COMPAT_DIR})
add_executable(launcher ${packaging}/launcher.cpp
               ${CMAKE_SOURCE_DIR}/packaging/launcher/options.cpp)
set_target_properties(launcher PROPERTIES OUTPUT_NAME tavolin2-launcher)
target_include_directories(launcher PRIVATE ${CMAKE_SOURCE_DIR}/packaging/launcher
                           ${CMAKE_SOURCE_DIR}/packaging/screen ${packaging})
target_compile_definitions(launcher PRIVATE TAVOLIN_VERSION="${PROJECT_VERSION}"
                           TAVOLIN_SDL12_COMPAT_DIR="${TAVOLIN_SDL12_COMPAT_DIR}")

# The screen shim the launcher preloads (screen_shim.cpp). It
# finds the SDL it stands in front of at run time, so it takes SDL's headers
# and links no SDL of its own.
add_library(screen_shim MODULE ${CMAKE_SOURCE_DIR}/packaging/screen/screen_shim.cpp)
set_target_properties(screen_shim PROPERTIES PREFIX "" OUTPUT_NAME tavolin2-screen
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_include_directories(screen_shim PRIVATE
                           $<TARGET_PROPERTY:PkgConfig::SDL,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(screen_shim PRIVATE ${CMAKE_DL_LIBS})

# One launcher for each folder the command can go to, finding the programs and
# the data through paths relative to itself, which hold for any prefix the tree
# is installed or unpacked under.
foreach(command_dir games ${CMAKE_INSTALL_BINDIR})
  set(from ${CMAKE_INSTALL_PREFIX}/${command_dir})
  file(RELATIVE_PATH TAVOLIN_COMMAND_TO_DATA ${from} ${CMAKE_INSTALL_FULL_DATADIR}/tavolin2)
  file(RELATIVE_PATH TAVOLIN_COMMAND_TO_PROGRAMS ${from} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/tavolin2)
  configure_file(${packaging}/tavolin2-launcher.in ${staged}/${command_dir}/tavolin2 @ONLY)
endforeach()
# And one for the build tree, build/run/tavolin2, which `make run` starts: the
# programs and res/ are in the folder above it.
set(TAVOLIN_COMMAND_TO_DATA ..)
set(TAVOLIN_COMMAND_TO_PROGRAMS ..)
configure_file(${packaging}/tavolin2-launcher.in ${CMAKE_BINARY_DIR}/run/tavolin2 @ONLY
               FILE_PERMISSIONS ${TAVOLIN_MODE_0755})

# The manual page's header names the project's version.
configure_file(${packaging}/tavolin2.6 ${staged}/tavolin2.6 @ONLY)
set(TAVOLIN_MAN_PAGE ${staged}/tavolin2.6.gz)
add_custom_command(
  OUTPUT ${TAVOLIN_MAN_PAGE}
  COMMAND gzip -9n -c ${staged}/tavolin2.6 > ${TAVOLIN_MAN_PAGE}
  DEPENDS ${staged}/tavolin2.6
  COMMENT "Compressing the manual page")
add_custom_target(man ALL DEPENDS ${TAVOLIN_MAN_PAGE})

install(TARGETS tavolin2 launcher screen_size RUNTIME DESTINATION ${TAVOLIN_INSTALL_PROGRAM_DIR})
install(TARGETS screen_shim LIBRARY DESTINATION ${TAVOLIN_INSTALL_PROGRAM_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(DIRECTORY ${CMAKE_BINARY_DIR}/res DESTINATION ${TAVOLIN_INSTALL_DATA_DIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${TAVOLIN_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${TAVOLIN_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The Debian package's changelog and lintian overrides are dh's to install.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README keeps its details one link away in docs/: the pages go beside it,
# so that its links lead somewhere in the installed copy too (dh compresses
# the larger ones, as it does every page in the doc folder). Their pictures
# stay out: half a megabyte of what the intro itself shows.
file(GLOB TAVOLIN_DOC_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${TAVOLIN_DOC_PAGES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# A stripped install (cmake --install --strip) also drops the sections
# Debian's own stripping drops, which plain strip keeps.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program tavolin2 tavolin2-launcher screen-size tavolin2-screen.so)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TAVOLIN_INSTALL_PROGRAM_DIR}/\${program}\")
    endforeach()
  endif()
")

# The command's folder and the desktop entry depend on the prefix of the
# install itself (`cmake --install --prefix` may differ from the configured
# one), so cmake/install-command.cmake settles both at install time.
if(IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
  set(datadir_at_install "${CMAKE_INSTALL_DATADIR}")
else()
  set(datadir_at_install "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}")
endif()
install(CODE "
  set(tavolin_bindir \"${CMAKE_INSTALL_BINDIR}\")
  set(tavolin_launchers \"${staged}\")
  set(tavolin_entry_templates \"${packaging}/tavolin2.desktop.in;${packaging}/tavolin2-fullscreen.desktop.in\")
  set(tavolin_applications_dir \"${datadir_at_install}/applications\")
  set(tavolin_mode_0755 ${TAVOLIN_MODE_0755})
  set(TAVOLIN_SUMMARY \"${TAVOLIN_SUMMARY}\")
  set(TAVOLIN_SUMMARY_TR \"${TAVOLIN_SUMMARY_TR}\")
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install-command.cmake)
