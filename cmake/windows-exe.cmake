# SPDX-License-Identifier: MIT
# The Windows programs, in the cross build (cmake/mingw-w64.cmake): the intro
# as a GUI-subsystem tavolin2.exe with the application icon, the C and C++
# runtimes linked in so that only the SDL DLLs travel with it; the screen shim
# as the SDL DLL it imports; and the two launchers a user starts.
set(TAVOLIN_WINDOWS_ICON "" CACHE FILEPATH "The .ico file that becomes the program's icon")
if(NOT EXISTS "${TAVOLIN_WINDOWS_ICON}")
  message(FATAL_ERROR "TAVOLIN_WINDOWS_ICON: no icon file at '${TAVOLIN_WINDOWS_ICON}'")
endif()

enable_language(RC)

# The launchers (below) start the intro by this name, the package's.
set(TAVOLIN_WINDOWS_INTRO tavolin2-intro.exe CACHE INTERNAL "The intro's name in the package")

# SDL 1.2 names its window class "SDL_app" and loads the icon of that name for
# it, so the one icon group serves the desktop shell and the window alike.
set(TAVOLIN_WINDOWS_ICON_FILE ${TAVOLIN_WINDOWS_ICON})
set(TAVOLIN_RC_NAME ${TAVOLIN_WINDOWS_INTRO})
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

# The screen shim (packaging/screen/screen_shim.cpp) as the SDL DLL the intro
# imports: it wraps the calls that show the picture and forwards every other
# export to the real DLL, which the package carries renamed beside it. The
# forwarders are listed from the real DLL's own export table.
set(TAVOLIN_SDL_DLL libSDL-1-2-0.dll)
set(TAVOLIN_SDL_BASE_DLL libSDL-1-2-0-base.dll CACHE INTERNAL "The real SDL DLL, renamed")
set(wrapped SDL_SetVideoMode SDL_GetVideoSurface SDL_Flip SDL_UpdateRect SDL_UpdateRects SDL_Delay
            SDL_PollEvent SDL_PumpEvents SDL_Quit)
find_program(TAVOLIN_MINGW_OBJDUMP ${tavolin_mingw_host}-objdump REQUIRED)
execute_process(COMMAND ${TAVOLIN_MINGW_OBJDUMP} -p ${TAVOLIN_MINGW_PREFIX}/bin/${TAVOLIN_SDL_DLL}
                OUTPUT_VARIABLE exports RESULT_VARIABLE failed)
string(FIND "${exports}" "[Ordinal/Name Pointer] Table" at)
if(failed OR at LESS 0)
  message(FATAL_ERROR "no export table in ${TAVOLIN_MINGW_PREFIX}/bin/${TAVOLIN_SDL_DLL}")
endif()
# Its lines read "\t[   0] SDL_AddTimer"; square brackets would split no
# CMake list, so they go first.
string(SUBSTRING "${exports}" ${at} -1 exports)
string(REPLACE "[" "<" exports "${exports}")
string(REPLACE "]" ">" exports "${exports}")
string(REGEX MATCHALL "\t< *[0-9]+> [A-Za-z0-9_]+" exports "${exports}")
string(REGEX REPLACE "\\.dll$" "" base_module ${TAVOLIN_SDL_BASE_DLL})
set(def "LIBRARY ${TAVOLIN_SDL_DLL}\nEXPORTS\n")
foreach(entry IN LISTS exports)
  string(REGEX REPLACE ".*> " "" name "${entry}")
  if(name IN_LIST wrapped)
    string(APPEND def "  ${name}\n")
  else()
    string(APPEND def "  ${name} = ${base_module}.${name}\n")
  endif()
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/sdl-shim.def "${def}")

add_library(sdl_shim SHARED ${PROJECT_SOURCE_DIR}/packaging/screen/screen_shim.cpp
            ${CMAKE_BINARY_DIR}/sdl-shim.def)
set_target_properties(sdl_shim PROPERTIES PREFIX "" OUTPUT_NAME libSDL-1-2-0)
target_include_directories(sdl_shim PRIVATE
                           $<TARGET_PROPERTY:PkgConfig::SDL,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(sdl_shim PRIVATE TAVOLIN_SDL_BASE_DLL="${TAVOLIN_SDL_BASE_DLL}")
target_link_options(sdl_shim PRIVATE -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp)

# The launchers a user starts: tavolin2.exe and tavolin2-fullscreen.exe, one
# source, the second fullscreen without being told. They start the intro,
# which the package names TAVOLIN_WINDOWS_INTRO, from their own folder.
foreach(launcher tavolin2 tavolin2-fullscreen)
  set(TAVOLIN_RC_NAME ${launcher}.exe)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/../packaging/windows/tavolin2.rc.in
                 ${CMAKE_BINARY_DIR}/${launcher}-launcher.rc @ONLY)
  add_executable(${launcher}-launcher WIN32 ${PROJECT_SOURCE_DIR}/packaging/windows/launcher.cpp
                 ${PROJECT_SOURCE_DIR}/packaging/launcher/options.cpp
                 ${CMAKE_BINARY_DIR}/${launcher}-launcher.rc)
  set_source_files_properties(${CMAKE_BINARY_DIR}/${launcher}-launcher.rc PROPERTIES
                              OBJECT_DEPENDS ${TAVOLIN_WINDOWS_ICON})
  target_include_directories(${launcher}-launcher PRIVATE ${PROJECT_SOURCE_DIR}/packaging/launcher
                             ${PROJECT_SOURCE_DIR}/packaging/screen
                             ${PROJECT_SOURCE_DIR}/packaging/linux)
  target_compile_definitions(${launcher}-launcher PRIVATE UNICODE _UNICODE
                             TAVOLIN_WINDOWS_INTRO=L"${TAVOLIN_WINDOWS_INTRO}"
                             TAVOLIN_VERSION="${PROJECT_VERSION}")
  target_link_options(${launcher}-launcher PRIVATE -municode -mwindows -static-libgcc
                      -static-libstdc++ -Wl,--no-insert-timestamp)
endforeach()
target_compile_definitions(tavolin2-fullscreen-launcher PRIVATE TAVOLIN_LAUNCHER_FULLSCREEN)
