# SPDX-License-Identifier: MIT
# The Debian package, made by `cpack -G DEB` from the install rules; its
# copyright and changelog are packaging/linux/copyright and changelog, whose
# top entry names the version below.
# Depends is written out rather than left to dpkg-shlibdeps, which would name
# only classic SDL; the intro runs as well on sdl12-compat (its shim package
# provides libSDL-1.2.so.0). A test checks that every library dpkg-shlibdeps
# finds is still covered here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavolin2)
set(CPACK_PACKAGE_VENDOR "Tavolin 2")
set(CPACK_PACKAGE_CONTACT "Tavolin 2 developers <tavolin2@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-running audiovisual intro")
# CPack indents every line after the first itself.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "Tavolin 2 is a demo-scene intro in a 320x240 window: a background, sixteen\n"
       "cross-fading slides and a sine-wave text scroller, to a looping XM\n"
       "soundtrack. ESC ends it.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.34), libsdl1.2debian (>= 1.2.15) | libsdl1.2-compat-shim, libsdl-mixer1.2 (>= 1.2.12)")
# The launcher shows the window scaled where sdl12-compat is installed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libsdl1.2-compat)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folders the install makes itself take 0755 whatever the umask (Debian 13
# gives users 002, which lintian flags as non-standard-dir-perm).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# CPack would name this machine's architecture; a cross build names its target's.
if(TAVOLIN_CROSS_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TAVOLIN_CROSS_ARCH})
endif()
include(CPack)
