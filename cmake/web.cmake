# SPDX-License-Identifier: MIT
# `web` (make web): the intro built with emcc for the browser, the site
# (index.html, the program with this build's res/, the standalone page, the
# poster, the icons, the manifest, the service worker and the compressed
# copies that save bytes) in web/ under the build tree
# (scripts/web-build.sh; the libraries come from scripts/web-deps.sh's
# cache). Not built by default.
set(TAVOLIN_WEB_DIR ${CMAKE_BINARY_DIR}/web)
add_custom_target(web
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/web-build.sh ${TAVOLIN_WEB_DIR} ${CMAKE_BINARY_DIR}/res
          ${CMAKE_BINARY_DIR}/icons
          ${CMAKE_BINARY_DIR}/web-poster.png ${PROJECT_VERSION}
  USES_TERMINAL VERBATIM)
add_dependencies(web res icon web_poster_png)
