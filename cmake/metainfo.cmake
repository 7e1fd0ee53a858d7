# SPDX-License-Identifier: MIT
# The intro's one-line description and its AppStream metainfo, which software
# centres (and Debian's archive, turning it into its DEP-11 catalogue) list
# the intro by. Sets:
#   TAVOLIN_SUMMARY, TAVOLIN_SUMMARY_TR   the line of packaging/description.txt
#                                         in English and in Turkish
#   TAVOLIN_APPSTREAM_ID                  the component's id
#   TAVOLIN_DEVELOPER_ID, TAVOLIN_HOMEPAGE  its developer's id and homepage
#   TAVOLIN_METAINFO                      the metainfo file written into the build
# The <releases> come from debian/changelog, read again whenever it changes, so
# a new changelog entry is a new release in the metainfo without a second list
# to keep in step.
set(TAVOLIN_DESCRIPTION_FILE ${CMAKE_SOURCE_DIR}/packaging/description.txt)
set(TAVOLIN_CHANGELOG ${CMAKE_SOURCE_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${TAVOLIN_DESCRIPTION_FILE} ${TAVOLIN_CHANGELOG})

# ---------------------------------------------------------------------------
# The one-line description
# ---------------------------------------------------------------------------
foreach(language en tr)
  file(STRINGS ${TAVOLIN_DESCRIPTION_FILE} line REGEX "^${language} " ENCODING UTF-8)
  list(LENGTH line count)
  # It goes into XML, a desktop entry and install code between quotes unescaped.
  if(NOT count EQUAL 1 OR line MATCHES "[\"\\$<>&;]")
    message(FATAL_ERROR "packaging/description.txt: want one '${language}' line without "
                        "quotes, backslashes, $, <, >, & or ;, found ${count}: ${line}")
  endif()
  string(REGEX REPLACE "^${language} " "" line "${line}")
  if(language STREQUAL en)
    set(TAVOLIN_SUMMARY "${line}")
  else()
    set(TAVOLIN_SUMMARY_TR "${line}")
  endif()
endforeach()

# ---------------------------------------------------------------------------
# The component's id
# ---------------------------------------------------------------------------
# The project has no domain of its own. Its address, the one debian/control
# names as the maintainer's, is at example.org, a name reserved for uses like
# this one that can never belong to anybody else, so an id under it cannot
# clash with another project's. Lower case throughout: AppStream 0.16 flags
# capitals in an id. Should the project get a domain, the new id names this one
# in <replaces>, and software centres carry the entry over.
set(TAVOLIN_APPSTREAM_ID org.example.tavolin2)
# The developer's id and the homepage under the same name, for the same
# reason; AppStream 1.x wants a homepage, which the project has yet to have.
set(TAVOLIN_DEVELOPER_ID org.example)
set(TAVOLIN_HOMEPAGE https://example.org/tavolin2/)

# ---------------------------------------------------------------------------
# The releases, from debian/changelog
# ---------------------------------------------------------------------------
# Each entry: its heading "tavolin2 (VERSION) ...", its "  * " items (on one
# or more lines), and its trailer " -- NAME <ADDRESS>  Day, DD Mon YYYY ...".
# A release: <release version date> with the items as its description, newest
# first as the changelog has them.
function(tavolin_releases_from_changelog changelog out_var)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  # Read as a CMake list of lines: ";" and brackets, which a list would split
  # or group at, stand in as control characters until the text is written.
  file(READ ${changelog} text)
  string(ASCII 26 semicolon)
  string(ASCII 27 open)
  string(ASCII 28 close)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "[" "${open}" text "${text}")
  string(REPLACE "]" "${close}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(releases "")
  set(version "")
  set(items "")
  set(item "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^tavolin2 \\(([^)]+)\\)")
      set(version ${CMAKE_MATCH_1})
      set(items "")
      set(item "")
    elseif(line MATCHES "^  \\* (.*)$")
      if(NOT item STREQUAL "")
        list(APPEND items "${item}")
      endif()
      set(item "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^    +(.*)$" AND NOT item STREQUAL "")
      string(APPEND item " ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ -- .*>  [A-Za-z]+, ([0-9]+) ([A-Za-z]+) ([0-9][0-9][0-9][0-9]) ")
      set(day ${CMAKE_MATCH_1})
      list(FIND months ${CMAKE_MATCH_2} month)
      set(year ${CMAKE_MATCH_3})
      if(version STREQUAL "" OR month LESS 0 OR item STREQUAL "")
        message(FATAL_ERROR "debian/changelog: an entry without a version, a date or an item: "
                            "'${line}'")
      endif()
      list(APPEND items "${item}")
      math(EXPR month "${month} + 1")
      if(month LESS 10)
        set(month 0${month})
      endif()
      string(LENGTH "${day}" digits)
      if(digits EQUAL 1)
        set(day 0${day})
      endif()
      string(APPEND releases "    <release version=\"${version}\" date=\"${year}-${month}-${day}\">\n"
                             "      <description>\n")
      foreach(text IN LISTS items)
        string(REPLACE "&" "&amp;" text "${text}")
        string(REPLACE "<" "&lt;" text "${text}")
        string(REPLACE ">" "&gt;" text "${text}")
        string(REPLACE "${semicolon}" ";" text "${text}")
        string(REPLACE "${open}" "[" text "${text}")
        string(REPLACE "${close}" "]" text "${text}")
        string(APPEND releases "        <p>${text}</p>\n")
      endforeach()
      string(APPEND releases "      </description>\n    </release>\n")
      set(version "")
      set(item "")
    endif()
  endforeach()
  if(releases STREQUAL "")
    message(FATAL_ERROR "debian/changelog: no entry found")
  endif()
  string(REGEX REPLACE "\n$" "" releases "${releases}")
  set(${out_var} "${releases}" PARENT_SCOPE)
endfunction()

tavolin_releases_from_changelog(${TAVOLIN_CHANGELOG} TAVOLIN_RELEASES)
set(TAVOLIN_METAINFO ${CMAKE_BINARY_DIR}/packaging/${TAVOLIN_APPSTREAM_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/tavolin2.metainfo.xml.in ${TAVOLIN_METAINFO}
               @ONLY)
