# SPDX-License-Identifier: MIT
# The Windows program, in the cross build (cmake/mingw-w64.cmake): the intro
# alone, as a GUI-subsystem tavolin2.exe with the application icon, and the
# C and C++ runtimes linked in so that only the SDL DLLs travel with it.
set(TAVOLIN_WINDOWS_ICON "" CACHE FILEPATH "The .ico file that becomes the program's icon")
if(NOT EXISTS "${TAVOLIN_WINDOWS_ICON}")
  message(FATAL_ERROR "TAVOLIN_WINDOWS_ICON: no icon file at '${TAVOLIN_WINDOWS_ICON}'")
endif()

enable_language(RC)

# SDL 1.2 names its window class "SDL_app" and loads the icon of that name for
# it, so the one icon group serves the desktop shell and the window alike.
set(TAVOLIN_WINDOWS_ICON_FILE ${TAVOLIN_WINDOWS_ICON})
string(REPLACE "." "," TAVOLIN_VERSION_COMMAS "${PROJECT_VERSION}.0")
configure_file(${CMAKE_CURRENT_LIST_DIR}/../packaging/windows/tavolin2.rc.in
               ${CMAKE_BINARY_DIR}/tavolin2.rc @ONLY)
target_sources(tavolin2 PRIVATE ${CMAKE_BINARY_DIR}/tavolin2.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/tavolin2.rc PROPERTIES
                            OBJECT_DEPENDS ${TAVOLIN_WINDOWS_ICON})
set_target_properties(tavolin2 PROPERTIES WIN32_EXECUTABLE ON)
# No link time stamp in the PE header: two builds of one commit are the same.
target_link_options(tavolin2 PRIVATE -mwindows -static-libgcc -static-libstdc++
                    -Wl,--no-insert-timestamp)
