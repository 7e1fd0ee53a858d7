# SPDX-License-Identifier: MIT
# `windows` (make windows): tavolin2.exe cross-built with mingw-w64 and packed
# with its DLLs, this build's res/ and a readme into windows/tavolin2-windows/
# and windows/tavolin2-windows.zip under the build tree. Not built by default.
set(TAVOLIN_WINDOWS_ICON ${CMAKE_BINARY_DIR}/icons/tavolin2.ico CACHE FILEPATH
    "The .ico that becomes tavolin2.exe's icon resource")
set(TAVOLIN_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows)
add_custom_target(windows
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows-build.sh
          ${TAVOLIN_WINDOWS_DIR} ${TAVOLIN_WINDOWS_ICON} ${CMAKE_BINARY_DIR}/res
  USES_TERMINAL VERBATIM)
add_dependencies(windows res icon)
