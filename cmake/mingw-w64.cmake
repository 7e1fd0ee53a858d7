# SPDX-License-Identifier: MIT
# Cross toolchain for the Windows build: Debian's mingw-w64 (x86_64), with the
# intro's libraries taken from TAVOLIN_MINGW_PREFIX, the folder that
# scripts/windows-deps.sh builds and prints.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(tavolin_mingw_host x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${tavolin_mingw_host}-gcc)
set(CMAKE_CXX_COMPILER ${tavolin_mingw_host}-g++)
set(CMAKE_RC_COMPILER ${tavolin_mingw_host}-windres)

if(NOT TAVOLIN_MINGW_PREFIX)
  set(TAVOLIN_MINGW_PREFIX $ENV{TAVOLIN_MINGW_PREFIX})
endif()
if(NOT TAVOLIN_MINGW_PREFIX)
  message(FATAL_ERROR "TAVOLIN_MINGW_PREFIX is not set: run scripts/windows-deps.sh and pass its output")
endif()
# try_compile runs read this file again in a fresh scope; pass the prefix on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAVOLIN_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${tavolin_mingw_host} ${TAVOLIN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see the mingw libraries only, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} ${TAVOLIN_MINGW_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
