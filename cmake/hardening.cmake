# SPDX-License-Identifier: MIT
# The hardening Debian builds its packages with (fortified libc calls, stack
# protector, format checks, read-only relocations bound at start-up), taken
# from dpkg-buildflags so that it follows the distribution. Only the hardening
# flags are kept: the build type chooses optimisation and debug information.
# Not in sanitizer builds (the sanitizers replace the fortified calls), nor in
# the Windows cross build, nor in the package build (debian/rules: dh passes
# the same flags itself), and nothing happens where dpkg-buildflags is absent.
# A cross build for another Debian architecture takes that architecture's
# flags: this machine's may name options its compiler refuses (x86's
# -fcf-protection for an ARM one).
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS OR NOT TAVOLIN_HARDENING OR TAVOLIN_SANITIZE OR WIN32)
  return()
endif()
set(host_arch)
if(CMAKE_CROSSCOMPILING)
  execute_process(COMMAND dpkg-architecture -t${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT arch)
    message(STATUS "No Debian architecture for ${CMAKE_LIBRARY_ARCHITECTURE}: no hardening flags")
    return()
  endif()
  set(host_arch DEB_HOST_ARCH=${arch})
endif()

function(tavolin_buildflags out name)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${host_arch} ${DPKG_BUILDFLAGS} --get ${name}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-g|^-O|^-ffile-prefix-map=|^-Wdate-time$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

tavolin_buildflags(cppflags CPPFLAGS)
tavolin_buildflags(cxxflags CXXFLAGS)
tavolin_buildflags(ldflags LDFLAGS)
# glibc's fortified calls need optimisation, and warn in a Debug build.
list(TRANSFORM cppflags REPLACE "^(-D_FORTIFY_SOURCE=.*)$" "$<$<NOT:$<CONFIG:Debug>>:\\1>")
add_compile_options(${cppflags} ${cxxflags})
add_link_options(${ldflags})
message(STATUS "Hardening from dpkg-buildflags: ${cppflags} ${cxxflags} ${ldflags}")
