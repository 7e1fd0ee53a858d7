# SPDX-License-Identifier: MIT
# Cross toolchain for another Debian architecture (TAVOLIN_CROSS_ARCH: arm64,
# armhf, ...) on a Debian with that architecture added, as the cross chroot of
# scripts/cross-chroot.sh is: Debian's cross compilers, and the target's
# libraries found by its pkg-config wrapper, as debhelper sets a cross build up.
if(NOT TAVOLIN_CROSS_ARCH)
  set(TAVOLIN_CROSS_ARCH $ENV{TAVOLIN_CROSS_ARCH})
endif()
if(NOT TAVOLIN_CROSS_ARCH)
  message(FATAL_ERROR "TAVOLIN_CROSS_ARCH is not set: name a Debian architecture, arm64 or armhf")
endif()
# try_compile runs read this file again in a fresh scope; pass the architecture on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAVOLIN_CROSS_ARCH)

foreach(query GNU_TYPE GNU_CPU)
  execute_process(COMMAND dpkg-architecture -a${TAVOLIN_CROSS_ARCH} -qDEB_HOST_${query}
                  OUTPUT_VARIABLE tavolin_cross_${query} OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${tavolin_cross_GNU_CPU})
set(CMAKE_C_COMPILER ${tavolin_cross_GNU_TYPE}-gcc)
set(CMAKE_CXX_COMPILER ${tavolin_cross_GNU_TYPE}-g++)
set(PKG_CONFIG_EXECUTABLE ${tavolin_cross_GNU_TYPE}-pkg-config CACHE FILEPATH "the target's pkg-config")
